#pragma once

#include "varnock/errors/MessageId.hpp"

// Catalog "targetrepository:Operations": failures of the data layers.
namespace targetrepository::Operations {

// (reason, file path): the reason is UTF-16, or 8-bit when it is the text of
// a plain std::exception; the path is UTF-16.
VARNOCK_MESSAGE_ID("targetrepository:Operations", ParseError, 2);
VARNOCK_MESSAGE_ID("targetrepository:Operations", SaveError, 2);
VARNOCK_MESSAGE_ID_0("targetrepository:Operations", WriterCancelled);
VARNOCK_MESSAGE_ID_0("targetrepository:Operations", RepositoryEditNotApplied);
VARNOCK_MESSAGE_ID_0("targetrepository:Operations", InvalidOperation);
// (8-bit class name, object id)
VARNOCK_MESSAGE_ID("targetrepository:Operations", RemoveReadOnly, 2);
VARNOCK_MESSAGE_ID_0("targetrepository:Operations", InvalidAddOperation);

}  // namespace targetrepository::Operations
