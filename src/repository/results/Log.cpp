#include "repository/results/Log.hpp"

#include "repository/results/AddResult.hpp"
#include "repository/results/RemoveResult.hpp"
#include "services/io/uout.hpp"

namespace varnock::repository::internal {

bool Log::ILoggable::isEqual(ILoggable const& other) const {
    std::u16string const theirs = other.getMessage();
    return theirs == getMessage();
}

void Log::add(std::vector<utilities::any_of_base<AddResult>> const& results) {
    entries.reserve(entries.size() + results.size());
    for (auto const& result : results) {
        entries.emplace_back(utilities::any_of_base<AddResult>(result));
    }
}

void Log::add(std::vector<RemoveResult> const& results) {
    entries.reserve(entries.size() + results.size());
    for (auto const& result : results) {
        entries.emplace_back(result);
    }
}

void Log::print() const {
    std::u16string text;
    for (auto const& entry : entries) {
        text += entry.get()->getMessage();
    }
    if (!text.empty()) {
        services::io::uout.write(text);
    }
}

bool operator==(Log::ILoggable const& a, Log::ILoggable const& b) {
    return a.isEqual(b);
}

bool operator!=(Log::ILoggable const& a, Log::ILoggable const& b) {
    return !a.isEqual(b);
}

}  // namespace varnock::repository::internal
