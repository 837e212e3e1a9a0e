#pragma once

#include "varnock/errors/MessageId.hpp"

// Catalog "varnock:Export": failures of the function-file export.
namespace varnock::Export {

VARNOCK_MESSAGE_ID_0("varnock:Export", NoObjectsExported);
// (file path)
VARNOCK_MESSAGE_ID("varnock:Export", NotZORBELFile, 1);
// (file path)
VARNOCK_MESSAGE_ID("varnock:Export", FileExists, 1);
// (folder path)
VARNOCK_MESSAGE_ID("varnock:Export", DirectoryDoesNotExist, 1);

}  // namespace varnock::Export
