#pragma once

#include "varnock/errors/MessageId.hpp"

// Catalog "varnock:TypeManagement": conversions of property values.
namespace varnock::TypeManagement {

// (argument name, expected type name)
VARNOCK_MESSAGE_ID("varnock:TypeManagement", InvalidType, 2);
// (argument name)
VARNOCK_MESSAGE_ID("varnock:TypeManagement", InvalidEmpty, 1);
// (argument name, expected type name)
VARNOCK_MESSAGE_ID("varnock:TypeManagement", InvalidTypeCollection, 2);
// (name of the host function whose result had the wrong type)
VARNOCK_MESSAGE_ID("varnock:TypeManagement", InvalidTypeForReturnArgument, 1);

}  // namespace varnock::TypeManagement
