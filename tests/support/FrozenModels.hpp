#pragma once

#include <memory>

#include "repository/datacontext/MemoryDataContext.hpp"
#include "support/Models.hpp"

namespace support {

// A new empty model, frozen, as a memory layer takes it.
inline varnock::repository::datacontext::MemoryDataContext::FrozenModel newFrozenModel() {
    auto model = newModel();
    return {model, std::make_shared<ormel::Model::Freezer>(model.freeze())};
}

}  // namespace support
