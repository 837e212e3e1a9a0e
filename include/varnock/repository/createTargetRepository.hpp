#pragma once

#include <memory>

#include "varnock/Api.hpp"
#include "varnock/repository/ITargetRepository.hpp"

namespace varnock::repository {

// A new repository over the process-wide data layers; all repositories of the process share the
// layers and one lock, so a change made through one is seen by all. With protect, every object
// that add and the gets hand out is a sandbox copy. The first call of this or
// subscribeToGlobalChanges builds and loads the layers and raises ParseError when a data file
// exists but cannot be read; the next call then tries again.
VARNOCK_REPOSITORY_API std::shared_ptr<ITargetRepository> createTargetRepository(bool protect);

}  // namespace varnock::repository
