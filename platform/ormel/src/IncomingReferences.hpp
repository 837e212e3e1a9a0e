#pragma once

// The references an element receives from elements of its own model, so that
// destroying it finds them without scanning the model.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "ormel/ModelElement.hpp"

namespace ormel::detail {

// Where a source element holds a reference: a single-value slot, or (with
// manyBit) a reference collection, by its index in the element's storage.
inline constexpr std::uint32_t manyBit = 0x80000000U;
inline constexpr std::uint32_t noLocation = 0xFFFFFFFFU;

struct IncomingReferences {
    struct Holder {
        ModelElementImpl* source;
        std::uint32_t location;
        friend bool operator==(Holder const&, Holder const&) = default;
    };
    struct HolderHash {
        std::size_t operator()(Holder const& h) const noexcept {
            return std::hash<ModelElementImpl const*>()(h.source) ^
                   (static_cast<std::size_t>(h.location) * 0x9E3779B97F4A7C15ULL);
        }
    };
    // How many times each holder refers to the element (a sequence may hold
    // it more than once).
    std::unordered_map<Holder, std::uint32_t, HolderHash> holders;
};

}  // namespace ormel::detail
