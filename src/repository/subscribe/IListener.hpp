#pragma once

#include <vector>

#include "repository/any_of_base.hpp"
#include "repository/results/AddResult.hpp"
#include "repository/results/RemoveResult.hpp"

namespace varnock::repository::subscribe {

// Told of each committed add or remove of a layer with its whole, non-empty result. Runs on the
// changing thread while the layer is locked: it must not call a repository of the process.
class IListener {
public:
    virtual ~IListener() = default;
    virtual void notifyAdded(
        std::vector<utilities::any_of_base<internal::AddResult>> const& results) = 0;
    virtual void notifyRemoved(std::vector<internal::RemoveResult> const& results) = 0;
};

}  // namespace varnock::repository::subscribe
