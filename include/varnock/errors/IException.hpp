#pragma once

#include "foundation/core/except/IException.hpp"
#include "varnock/Api.hpp"

namespace varnock::repository {

// Interface of every failure of the "targetrepository" catalogs. It is not a
// std::exception: callers catch it (or foundation::core::except::IException).
class VARNOCK_REPOSITORY_API IException : public ::foundation::core::except::IMsgIDException {};

}  // namespace varnock::repository
