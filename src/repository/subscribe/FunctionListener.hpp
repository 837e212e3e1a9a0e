#pragma once

#include <functional>
#include <vector>

#include "repository/subscribe/IListener.hpp"

namespace varnock::repository::subscribe {

// Calls a plain function once per change that added or removed at least one object; a change
// made only of references calls nothing.
class FunctionListener : public IListener {
public:
    explicit FunctionListener(std::function<void()> function) : function(std::move(function)) {}

    void notifyAdded(
        std::vector<utilities::any_of_base<internal::AddResult>> const& results) override;
    void notifyRemoved(std::vector<internal::RemoveResult> const& results) override;

private:
    std::function<void()> function;
};

}  // namespace varnock::repository::subscribe
