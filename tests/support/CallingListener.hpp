#pragma once

#include <functional>
#include <system_error>
#include <utility>
#include <vector>

#include "repository/results/AddResult.hpp"
#include "repository/results/RemoveResult.hpp"
#include "repository/subscribe/IListener.hpp"

namespace support {

// Makes one call whenever it is told of a change and keeps the system error that call raised,
// so a test can see what a listener may and may not do while a change is reported.
class CallingListener : public varnock::repository::subscribe::IListener {
public:
    explicit CallingListener(std::function<void()> call) : call(std::move(call)) {}

    void notifyAdded(std::vector<varnock::utilities::any_of_base<
                         varnock::repository::internal::AddResult>> const&) override {
        attempt();
    }
    void notifyRemoved(std::vector<varnock::repository::internal::RemoveResult> const&) override {
        attempt();
    }

    std::error_code error;
    int told = 0;

private:
    void attempt() {
        ++told;
        try {
            call();
        } catch (std::system_error const& e) {
            error = e.code();
        }
    }

    std::function<void()> call;
};

}  // namespace support
