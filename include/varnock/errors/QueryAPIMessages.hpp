#pragma once

#include "varnock/errors/MessageId.hpp"

// Catalog "targetrepository:QueryAPI": failures of lookups and queries.
namespace targetrepository::QueryAPI {

// (qualified class name)
VARNOCK_MESSAGE_ID("targetrepository:QueryAPI", InvalidGetId, 1);
VARNOCK_MESSAGE_ID_0("targetrepository:QueryAPI", InvalidProcessor);
VARNOCK_MESSAGE_ID_0("targetrepository:QueryAPI", NoLanguageImplementations);
VARNOCK_MESSAGE_ID_0("targetrepository:QueryAPI", InvalidGetQuery);
VARNOCK_MESSAGE_ID_0("targetrepository:QueryAPI", InvalidWherePropertyType);
VARNOCK_MESSAGE_ID_0("targetrepository:QueryAPI", UnknownPlatform);

}  // namespace targetrepository::QueryAPI
