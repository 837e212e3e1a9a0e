#pragma once

#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "resource_core/BaseMsgID.hpp"

namespace support {

// What a call raised, in a form tests can compare.
struct Raised {
    // "catalog/name" of a message, "internal:<standard type>" of an internal failure, or "none"
    // when nothing was raised.
    std::string id;
    // The message's arguments, or the internal failure's text.
    std::vector<resource_core::BaseMsgID::Argument> arguments;

    friend bool operator==(Raised const&, Raised const&) = default;
};

inline std::ostream& operator<<(std::ostream& os, Raised const& raised) {
    os << raised.id << "(";
    for (auto const& argument : raised.arguments) {
        std::visit(
            [&](auto const& value) {
                if constexpr (std::is_same_v<std::decay_t<decltype(value)>, std::u16string>) {
                    os << "u\"" << std::string(value.begin(), value.end()) << "\" ";
                } else {
                    os << value << " ";
                }
            },
            argument);
    }
    return os << ")";
}

inline Raised message(std::string id, std::vector<resource_core::BaseMsgID::Argument> args = {}) {
    return {std::move(id), std::move(args)};
}

inline Raised const nothing{"none", {}};

// The text every reader gives for a variant that holds nothing.
inline constexpr char const* emptyVariantText =
    "Cannot handle empty variant. Type is std::monostate.";

}  // namespace support
