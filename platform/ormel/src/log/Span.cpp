/*
 * Keeps a span's name in immutable shared state; a span without state returns a static empty
 * string.
 */
#include "ormel/log/Span.hpp"

namespace ormel::log {

struct Span::State {
    std::string name;
};

Span Span::create(std::string name) {
    return Span(std::make_shared<State const>(State{std::move(name)}));
}

std::string const& Span::getName() const noexcept {
    static std::string const none;
    return state_ ? state_->name : none;
}

}  // namespace ormel::log
