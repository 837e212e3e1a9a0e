#pragma once

#include "varnock/errors/MessageId.hpp"

// Catalog "varnock:Data".
namespace varnock::Data {

// (qualified class name)
VARNOCK_MESSAGE_ID("varnock:Data", CannotCreateObject, 1);

}  // namespace varnock::Data
