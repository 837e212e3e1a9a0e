/*
 * Appends copies of add and remove results to one vector and prints them as a single text. Both
 * add overloads make room first and then append in order; print walks the same vector and joins
 * what each entry renders. Comparison goes through the virtual isEqual, so a result type can
 * replace the text comparison with its own.
 */
#include "repository/results/Log.hpp"

#include <algorithm>

#include "repository/results/AddResult.hpp"
#include "repository/results/RemoveResult.hpp"
#include "services/io/uout.hpp"

namespace varnock::repository::internal {

bool Log::ILoggable::isEqual(ILoggable const& other) const {
    std::u16string const theirs = other.getMessage();
    return theirs == getMessage();
}

namespace {

// Room for count more entries, growing geometrically so that a run of adds moves each entry a
// bounded number of times.
template <class Entries>
void makeRoom(Entries& entries, std::size_t count) {
    auto const needed = entries.size() + count;
    if (needed > entries.capacity()) {
        // With size and capacity 8, one more entry reserves max(9, 16) = 16, while 20 more reserve
        // max(28, 16) = 28.
        entries.reserve(std::max(needed, 2 * entries.capacity()));
    }
}

}  // namespace

void Log::add(std::vector<utilities::any_of_base<AddResult>> const& results) {
    makeRoom(entries, results.size());
    for (auto const& result : results) {
        entries.emplace_back(utilities::any_of_base<AddResult>(result));
    }
}

void Log::add(std::vector<RemoveResult> const& results) {
    makeRoom(entries, results.size());
    for (auto const& result : results) {
        entries.emplace_back(result);
    }
}

void Log::print() const {
    std::u16string text;
    for (auto const& entry : entries) {
        text += entry.get()->getMessage();
    }
    // An empty log causes no write at all.
    if (!text.empty()) {
        services::io::uout.write(text);
    }
}

// The left operand picks the comparison, so with mixed result types a == b and b == a may differ.
bool operator==(Log::ILoggable const& a, Log::ILoggable const& b) {
    return a.isEqual(b);
}

bool operator!=(Log::ILoggable const& a, Log::ILoggable const& b) {
    return !a.isEqual(b);
}

}  // namespace varnock::repository::internal
