#pragma once

#include <cstdint>

namespace varnock::repository {

// The data layer of an object. Layers are always visited in ascending order, so an object held by
// two layers is found in the lower one first. An add or a restore given a value outside these
// raises std::invalid_argument naming it, and changes nothing.
enum class DataSource : std::int32_t {
    ZorbelInstall = 1,
    UserInstall = 2,
    Session = 3,
    TargetRepositoryLegacy = 4,
};

}  // namespace varnock::repository
