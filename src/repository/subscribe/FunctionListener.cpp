#include "repository/subscribe/FunctionListener.hpp"

namespace varnock::repository::subscribe {

void FunctionListener::notifyAdded(
    std::vector<utilities::any_of_base<internal::AddResult>> const& results) {
    for (auto const& result : results) {
        if (result.get()->isAdded()) {
            function();
            return;
        }
    }
}

void FunctionListener::notifyRemoved(std::vector<internal::RemoveResult> const& results) {
    for (auto const& result : results) {
        if (result.isRemoved()) {
            function();
            return;
        }
    }
}

}  // namespace varnock::repository::subscribe
