/*
 * Holds the English message texts and hands them out as one read-only view. Each entry pairs a
 * catalog and a message name with a UTF-16 pattern, and MessageCatalog.cpp joins the first two as
 * "catalog:name" to index the patterns on first use. From then on a message identifier is looked
 * up by that key and its arguments are put into the pattern's placeholders. Nothing here is built
 * or changed at run time: the table is constexpr, so it can be read during static initialisation
 * and from several threads without a lock. Its strings are views of literals, which last as long
 * as the program.
 */
#include "Catalog.hpp"

namespace bq::i18n::detail {

namespace {

// A catalog and name pair is matched exactly, case included, and should appear once: the index
// keeps the first entry of a repeated key and drops later ones. The number in a placeholder is the
// argument's position, not its order in the text: ParseError, given "disk full" and "a.xml", reads
// "Unable to read 'a.xml': disk full". An argument no placeholder names is left out without
// notice, as argument 1 is by ObjectAlreadyInRepository, and a number past the last argument stays
// in the output as written. Adjacent literals join with nothing between them, so a split text
// keeps its space before the break.
constexpr CatalogEntry entries[] = {
    // targetrepository:Command
    {"targetrepository:Command", "ObjectAlreadyInRepository",
     u"An object of class '{2}' with the identifier '{0}' already exists in the repository and "
     u"differs from the one being added."},
    {"targetrepository:Command", "AliasIdConflictsWithObjectId",
     u"The alias '{0}' has the identifier of an existing object of class '{1}'."},
    {"targetrepository:Command", "TargetDataTypeNotSupported",
     u"Objects of class '{0}' cannot be added to the repository."},
    {"targetrepository:Command", "NoTargetObjectWithID",
     u"The repository holds no object of class '{0}' with the identifier '{1}'."},
    {"targetrepository:Command", "IncorrectCopySpecifierType",
     u"The value of 'Copy' must be a single identifier or a single object of class '{0}'."},
    {"targetrepository:Command", "IncorrectCaseSensitiveSpecifierType",
     u"The value of 'CaseSensitive' must be a single logical value."},
    // targetrepository:QueryAPI
    {"targetrepository:QueryAPI", "InvalidGetId",
     u"Objects of class '{0}' cannot be looked up by identifier."},
    {"targetrepository:QueryAPI", "InvalidProcessor", u"A valid processor must be specified."},
    {"targetrepository:QueryAPI", "NoLanguageImplementations",
     u"The processor has no language implementation."},
    {"targetrepository:QueryAPI", "InvalidGetQuery", u"The query must be a function handle."},
    {"targetrepository:QueryAPI", "InvalidWherePropertyType",
     u"The property name must be a single text."},
    {"targetrepository:QueryAPI", "UnknownPlatform", u"Unknown hardware implementation platform."},
    // targetrepository:Operations
    {"targetrepository:Operations", "ParseError", u"Unable to read '{1}': {0}"},
    {"targetrepository:Operations", "SaveError", u"Unable to write '{1}': {0}"},
    {"targetrepository:Operations", "WriterCancelled",
     u"The change was committed after its writer was released."},
    {"targetrepository:Operations", "RepositoryEditNotApplied",
     u"The change to the repository was not applied."},
    {"targetrepository:Operations", "InvalidOperation",
     u"The operation is not valid in the current state of the repository."},
    {"targetrepository:Operations", "RemoveReadOnly",
     u"The {0} '{1}' is part of the installation and cannot be removed."},
    {"targetrepository:Operations", "InvalidAddOperation",
     u"Objects cannot be added to the installation data."},
    // varnock:Data
    {"varnock:Data", "CannotCreateObject", u"Objects of class '{0}' cannot be created."},
    // varnock:TypeManagement
    {"varnock:TypeManagement", "InvalidType", u"The value of '{0}' must be a single {1}."},
    {"varnock:TypeManagement", "InvalidEmpty", u"The value of '{0}' must not be empty."},
    {"varnock:TypeManagement", "InvalidTypeCollection",
     u"The value of '{0}' must be of type '{1}'."},
    {"varnock:TypeManagement", "InvalidTypeForReturnArgument",
     u"The function '{0}' returned a value of an unexpected type."},
    // varnock:Export
    {"varnock:Export", "NoObjectsExported", u"None of the objects could be exported."},
    {"varnock:Export", "NotZORBELFile", u"The file '{0}' is not a Zorbel function file."},
    {"varnock:Export", "FileExists",
     u"The file '{0}' already exists. Allow overwriting to replace it."},
    {"varnock:Export", "DirectoryDoesNotExist", u"The folder '{0}' does not exist."},
    // ormel:messages
    {"ormel:messages", "CannotCastIncompatibleTypes",
     u"A value of type '{0}' cannot be used here."},
    // targetrepository:Command, add and remove results: (qualified class name, id)
    {"targetrepository:Command", "ObjectNotAdded",
     u"The {0} '{1}' was not added: an equal object is already in the repository.\n"},
    {"targetrepository:Command", "ObjectAddedToUserInstall",
     u"The {0} '{1}' was added to the user registrations.\n"},
    {"targetrepository:Command", "ObjectAddedToSession",
     u"The {0} '{1}' was added to the session.\n"},
    {"targetrepository:Command", "ObjectRemovedFromUserInstall",
     u"The {0} '{1}' was removed from the user registrations.\n"},
    {"targetrepository:Command", "ObjectRemovedFromSession",
     u"The {0} '{1}' was removed from the session.\n"},
    {"targetrepository:Command", "ObjectNotRemovedAssociations",
     u"The {0} '{1}' was not removed: other objects still use it.\n"},
    {"targetrepository:Command", "ObjectNotRemovedRepository",
     u"The {0} '{1}' was not removed: the repository does not hold it.\n"},
    // targetrepository:Command, add and remove reports. Section titles end with a line break: the
    // object lines follow them directly. {0} of a hyperlink message is the link.
    {"targetrepository:Command", "AddResultsHeader", u"Add results:"},
    {"targetrepository:Command", "AddResultsHeaderBold", u"<strong>Add results:</strong>"},
    {"targetrepository:Command", "NoAddResultsHeader", u"Nothing was added."},
    {"targetrepository:Command", "ObjectAddedToUserInstallFormatted",
     u"Added to the user registrations:\n"},
    {"targetrepository:Command", "ObjectAddedToSessionFormatted", u"Added to the session:\n"},
    {"targetrepository:Command", "ObjectNotAddedFormatted",
     u"Not added, already in the repository:\n"},
    {"targetrepository:Command", "ObjectNotAddedHyperlink",
     u"Not added, already in the repository: {0}"},
    {"targetrepository:Command", "RemoveResultsHeader", u"Remove results:"},
    {"targetrepository:Command", "RemoveResultsHeaderBold", u"<strong>Remove results:</strong>"},
    {"targetrepository:Command", "NoRemoveResultsHeader", u"Nothing was removed."},
    {"targetrepository:Command", "ObjectRemovedFormatted", u"Removed:\n"},
    {"targetrepository:Command", "ObjectNotRemovedAssociationsFormatted",
     u"Not removed, still used by other objects:\n"},
    {"targetrepository:Command", "ObjectNotRemovedRepositoryFormatted",
     u"Not removed, not in the repository:\n"},
    {"targetrepository:Command", "ObjectNotRemovedRepositoryHyperlink",
     u"Not removed, not in the repository: {0}"},
    {"targetrepository:Command", "ObjectSingular", u"object"},
    {"targetrepository:Command", "ObjectPlural", u"objects"},
};

}  // namespace

// The span takes its length from the array, so a new entry needs no count changed elsewhere. It
// owns nothing: it points at the static array, and a caller may keep it, or the views inside its
// entries, for the rest of the program. The message index relies on this, since it copies the keys
// into strings but stores each text as a view. If the entries were built in a local container
// instead, those stored views would dangle after the return. The order of entries means nothing to
// the lookup beyond settling which of two equal keys wins.
std::span<CatalogEntry const> englishCatalog() { return entries; }

}  // namespace bq::i18n::detail
