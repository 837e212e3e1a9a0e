#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "ormel/ModelElement.hpp"

namespace varnock::utilities::types {

// A property value: every alternative but the first is a list, and the index of each alternative
// is part of the contract (visit tables and the host binding dispatch on it).
using Variant =
    std::variant<std::monostate, std::vector<bool>, std::vector<std::int8_t>,
                 std::vector<std::int16_t>, std::vector<std::int32_t>, std::vector<std::int64_t>,
                 std::vector<std::uint8_t>, std::vector<std::uint16_t>, std::vector<std::uint32_t>,
                 std::vector<std::uint64_t>, std::vector<double>, std::vector<std::u16string>,
                 std::vector<::ormel::ModelElement>>;

// Property name to value; names match exactly, with case.
using PropertyMap = std::unordered_map<std::u16string, Variant>;

}  // namespace varnock::utilities::types
