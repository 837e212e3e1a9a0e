#pragma once

#include <memory>
#include <string>

namespace ormel::log {

// A named stretch of work that the framework's I/O runs under. Spans report
// nowhere in this framework; they only name the work. Copies share one span.
class Span {
public:
    static Span create(std::string name);

    std::string const& getName() const noexcept;

private:
    struct State;
    explicit Span(std::shared_ptr<State const> state) noexcept : state_(std::move(state)) {}

    std::shared_ptr<State const> state_;
};

}  // namespace ormel::log
