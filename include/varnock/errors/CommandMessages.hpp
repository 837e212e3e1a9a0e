#pragma once

#include "varnock/errors/MessageId.hpp"

// Catalog "targetrepository:Command": failures of create and add.
namespace targetrepository::Command {

// (object id, 8-bit class name, unqualified class name)
VARNOCK_MESSAGE_ID("targetrepository:Command", ObjectAlreadyInRepository, 3);
// (alias id, 8-bit name of the class the alias stands for)
VARNOCK_MESSAGE_ID("targetrepository:Command", AliasIdConflictsWithObjectId, 2);
// (8-bit class name)
VARNOCK_MESSAGE_ID("targetrepository:Command", TargetDataTypeNotSupported, 1);
// (qualified class name, the id given as "Copy")
VARNOCK_MESSAGE_ID("targetrepository:Command", NoTargetObjectWithID, 2);
// (qualified class name)
VARNOCK_MESSAGE_ID("targetrepository:Command", IncorrectCopySpecifierType, 1);
VARNOCK_MESSAGE_ID_0("targetrepository:Command", IncorrectCaseSensitiveSpecifierType);

}  // namespace targetrepository::Command
