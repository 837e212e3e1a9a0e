#pragma once

#include "varnock/errors/MessageId.hpp"

// Catalog "targetrepository:Command": the texts that add and remove results and their reports
// print. None of them is raised.
namespace targetrepository::Command {

// One result as a line: (qualified class name, object id), both UTF-16.
VARNOCK_MESSAGE_ID("targetrepository:Command", ObjectNotAdded, 2);
VARNOCK_MESSAGE_ID("targetrepository:Command", ObjectAddedToUserInstall, 2);
VARNOCK_MESSAGE_ID("targetrepository:Command", ObjectAddedToSession, 2);
VARNOCK_MESSAGE_ID("targetrepository:Command", ObjectRemovedFromUserInstall, 2);
VARNOCK_MESSAGE_ID("targetrepository:Command", ObjectRemovedFromSession, 2);
VARNOCK_MESSAGE_ID("targetrepository:Command", ObjectNotRemovedAssociations, 2);
VARNOCK_MESSAGE_ID("targetrepository:Command", ObjectNotRemovedRepository, 2);

// Section titles of the add report; the object lines follow directly.
VARNOCK_MESSAGE_ID_0("targetrepository:Command", ObjectAddedToUserInstallFormatted);
VARNOCK_MESSAGE_ID_0("targetrepository:Command", ObjectAddedToSessionFormatted);
VARNOCK_MESSAGE_ID_0("targetrepository:Command", ObjectNotAddedFormatted);
// (the link to the listing, UTF-16)
VARNOCK_MESSAGE_ID("targetrepository:Command", ObjectNotAddedHyperlink, 1);

// Section titles of the remove report.
VARNOCK_MESSAGE_ID_0("targetrepository:Command", ObjectRemovedFormatted);
VARNOCK_MESSAGE_ID_0("targetrepository:Command", ObjectNotRemovedAssociationsFormatted);
VARNOCK_MESSAGE_ID_0("targetrepository:Command", ObjectNotRemovedRepositoryFormatted);
// (the link to the listing, UTF-16)
VARNOCK_MESSAGE_ID("targetrepository:Command", ObjectNotRemovedRepositoryHyperlink, 1);

// Report headers, plain and for a console that renders markup, and the reports without results.
VARNOCK_MESSAGE_ID_0("targetrepository:Command", AddResultsHeader);
VARNOCK_MESSAGE_ID_0("targetrepository:Command", AddResultsHeaderBold);
VARNOCK_MESSAGE_ID_0("targetrepository:Command", NoAddResultsHeader);
VARNOCK_MESSAGE_ID_0("targetrepository:Command", RemoveResultsHeader);
VARNOCK_MESSAGE_ID_0("targetrepository:Command", RemoveResultsHeaderBold);
VARNOCK_MESSAGE_ID_0("targetrepository:Command", NoRemoveResultsHeader);

// The word after the count in a link: one object, any other number.
VARNOCK_MESSAGE_ID_0("targetrepository:Command", ObjectSingular);
VARNOCK_MESSAGE_ID_0("targetrepository:Command", ObjectPlural);

}  // namespace targetrepository::Command
