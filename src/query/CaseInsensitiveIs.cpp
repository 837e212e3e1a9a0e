/*
 * Builds a condition that a list of texts equals the given list, position by position, without
 * regard to case.
 */
#include "varnock/query/CaseInsensitiveIs.hpp"

#include <algorithm>

#include "bq/i18n/String.hpp"

namespace varnock::repository::query {

PointerCondition<std::vector<std::u16string>> CaseInsensitiveIs(
    std::vector<std::u16string> const& values) {
    // The lambda keeps its own copy of values, so the condition may outlive the caller's vector.
    return PointerCondition<std::vector<std::u16string>>(
        [values](std::vector<std::u16string>* property) {
            // A null property never matches. Lengths count too: {"A", "b"} matches {"a", "B"} but
            // not {"a"}.
            return property != nullptr &&
                   std::equal(property->begin(), property->end(), values.begin(), values.end(),
                              [](std::u16string const& a, std::u16string const& b) {
                                  return bq::i18n::detail::compare(
                                             a, b, bq::i18n::detail::normalized_case_insensitive) ==
                                         0;
                              });
        });
}

}  // namespace varnock::repository::query
