#include <gtest/gtest.h>

#include <functional>

#include "bq/i18n/MessageCatalog.hpp"
#include "ormel/messages/CannotCastIncompatibleTypes.hpp"
#include "varnock/errors/CommandMessages.hpp"
#include "varnock/errors/DataMessages.hpp"
#include "varnock/errors/ExportMessages.hpp"
#include "varnock/errors/OperationsMessages.hpp"
#include "varnock/errors/QueryAPIMessages.hpp"
#include "varnock/errors/TypeManagementMessages.hpp"

namespace {

using resource_core::BaseMsgID;

std::string const s8 = "cls";
std::u16string const s16 = u"txt";

struct Row {
    std::string catalog;
    std::string name;
    std::string kinds;  // one letter per argument: 8 = 8-bit, U = UTF-16
    std::function<BaseMsgID()> make;
};

std::string kindsOf(BaseMsgID const& id) {
    std::string out;
    for (auto const& a : id.arguments()) {
        out += a.index() == 1 ? '8' : a.index() == 2 ? 'U' : '?';
    }
    return out;
}

template <class M, class... A>
std::function<BaseMsgID()> make(A const&... a) {
    return [=] { return BaseMsgID(M(a...)); };
}

namespace C = targetrepository::Command;
namespace Q = targetrepository::QueryAPI;
namespace O = targetrepository::Operations;
namespace TM = varnock::TypeManagement;
namespace X = varnock::Export;

std::vector<Row> const rows = {
    {"targetrepository:Command", "ObjectAlreadyInRepository", "U8U",
     make<C::ObjectAlreadyInRepository>(s16, s8, s16)},
    {"targetrepository:Command", "AliasIdConflictsWithObjectId", "U8",
     make<C::AliasIdConflictsWithObjectId>(s16, s8)},
    {"targetrepository:Command", "TargetDataTypeNotSupported", "8",
     make<C::TargetDataTypeNotSupported>(s8)},
    {"targetrepository:Command", "NoTargetObjectWithID", "UU",
     make<C::NoTargetObjectWithID>(s16, s16)},
    {"targetrepository:Command", "IncorrectCopySpecifierType", "U",
     make<C::IncorrectCopySpecifierType>(s16)},
    {"targetrepository:Command", "IncorrectCaseSensitiveSpecifierType", "",
     make<C::IncorrectCaseSensitiveSpecifierType>()},
    {"targetrepository:QueryAPI", "InvalidGetId", "U", make<Q::InvalidGetId>(s16)},
    {"targetrepository:QueryAPI", "InvalidProcessor", "", make<Q::InvalidProcessor>()},
    {"targetrepository:QueryAPI", "NoLanguageImplementations", "",
     make<Q::NoLanguageImplementations>()},
    {"targetrepository:QueryAPI", "InvalidGetQuery", "", make<Q::InvalidGetQuery>()},
    {"targetrepository:QueryAPI", "InvalidWherePropertyType", "",
     make<Q::InvalidWherePropertyType>()},
    {"targetrepository:QueryAPI", "UnknownPlatform", "", make<Q::UnknownPlatform>()},
    {"targetrepository:Operations", "ParseError", "UU", make<O::ParseError>(s16, s16)},
    {"targetrepository:Operations", "ParseError", "8U", make<O::ParseError>(s8, s16)},
    {"targetrepository:Operations", "SaveError", "UU", make<O::SaveError>(s16, s16)},
    {"targetrepository:Operations", "WriterCancelled", "", make<O::WriterCancelled>()},
    {"targetrepository:Operations", "RepositoryEditNotApplied", "",
     make<O::RepositoryEditNotApplied>()},
    {"targetrepository:Operations", "InvalidOperation", "", make<O::InvalidOperation>()},
    {"targetrepository:Operations", "RemoveReadOnly", "8U", make<O::RemoveReadOnly>(s8, s16)},
    {"targetrepository:Operations", "InvalidAddOperation", "", make<O::InvalidAddOperation>()},
    {"varnock:Data", "CannotCreateObject", "U", make<varnock::Data::CannotCreateObject>(s16)},
    {"varnock:TypeManagement", "InvalidType", "UU", make<TM::InvalidType>(s16, s16)},
    {"varnock:TypeManagement", "InvalidEmpty", "U", make<TM::InvalidEmpty>(s16)},
    {"varnock:TypeManagement", "InvalidTypeCollection", "UU",
     make<TM::InvalidTypeCollection>(s16, s16)},
    {"varnock:TypeManagement", "InvalidTypeForReturnArgument", "U",
     make<TM::InvalidTypeForReturnArgument>(s16)},
    {"varnock:Export", "NoObjectsExported", "", make<X::NoObjectsExported>()},
    {"varnock:Export", "NotZORBELFile", "U", make<X::NotZORBELFile>(s16)},
    {"varnock:Export", "FileExists", "U", make<X::FileExists>(s16)},
    {"varnock:Export", "DirectoryDoesNotExist", "U", make<X::DirectoryDoesNotExist>(s16)},
    {"ormel:messages", "CannotCastIncompatibleTypes", "U",
     make<ormel::messages::CannotCastIncompatibleTypes>(s16)},
};

}  // namespace

TEST(MessageCatalogTest, EveryMessageCarriesCatalogNameAndArgumentKinds) {
    for (auto const& row : rows) {
        SCOPED_TRACE(row.catalog + ":" + row.name);
        BaseMsgID const id = row.make();
        EXPECT_EQ(id.catalog(), row.catalog);
        EXPECT_EQ(id.messageName(), row.name);
        EXPECT_EQ(kindsOf(id), row.kinds);
        EXPECT_TRUE(bq::i18n::MessageCatalog::has_message(row.catalog, row.name));
    }
}

TEST(MessageCatalogTest, ArgumentsArePlacedInTheText) {
    auto const text = bq::i18n::MessageCatalog::get_message(
        targetrepository::Operations::RemoveReadOnly("Processor", u"Intel->x86-64"),
        bq::i18n::QzLocale::global());
    EXPECT_NE(text.find(u"Processor"), std::u16string::npos);
    EXPECT_LT(text.find(u"Processor"), text.find(u"Intel->x86-64"));
}

TEST(MessageCatalogTest, UnknownIdentifierStillRendersReadably) {
    struct Wide : BaseMsgID {
        Wide() : BaseMsgID("some:Catalog", "Missing", 2) { setArguments(u"a", "b"); }
    };
    EXPECT_EQ(bq::i18n::MessageCatalog::get_message(Wide(), bq::i18n::QzLocale::global()),
              u"some:Catalog:Missing(a, b)");
}
