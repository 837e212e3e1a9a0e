#pragma once

#include <memory>
#include <vector>

#include "varnock/foundation/dispatch/IArgumentDispatch.hpp"
#include "varnock/utilities/types/Variant.hpp"

namespace varnock::foundation::dispatch {

// A dispatcher over a copy of the arguments. Malformed pairs are reported by dispatch().
std::unique_ptr<IArgumentDispatch> createArgumentDispatch(
    std::vector<utilities::types::Variant> const& arguments);

}  // namespace varnock::foundation::dispatch
