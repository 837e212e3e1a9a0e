#pragma once

#include <string>
#include <vector>

#include "varnock/Api.hpp"
#include "varnock/query/Condition.hpp"

namespace varnock::repository::query {

// Is for texts, where two texts are equal when they are after normalisation, ignoring case. The
// number and order of the items still have to match.
VARNOCK_REPOSITORY_API PointerCondition<std::vector<std::u16string>> CaseInsensitiveIs(
    std::vector<std::u16string> const& values);

}  // namespace varnock::repository::query
