#pragma once

// The references an element receives from elements of its own model, so that
// destroying it finds them without scanning the model.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "ormel/ModelElement.hpp"

// Private to this library: not exported from its shared object.
#pragma GCC visibility push(hidden)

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
    // it more than once). Most elements have a few holders, kept in a vector;
    // past fewHolders they move to a hash map for good.
    static constexpr std::size_t fewHolders = 16;
    struct Count {
        Holder holder;
        std::uint32_t count;
    };
    std::vector<Count> few;
    std::unordered_map<Holder, std::uint32_t, HolderHash> many;

    void add(Holder const& holder) {
        if (many.empty()) {
            for (auto& c : few) {
                if (c.holder == holder) {
                    ++c.count;
                    return;
                }
            }
            if (few.size() < fewHolders) {
                few.push_back({holder, 1});
                return;
            }
            for (auto const& c : few) {
                many.emplace(c.holder, c.count);
            }
            few.clear();
        }
        ++many[holder];
    }

    void remove(Holder const& holder) noexcept {
        if (many.empty()) {
            for (auto& c : few) {
                if (c.holder == holder) {
                    if (--c.count == 0) {
                        c = few.back();
                        few.pop_back();
                    }
                    return;
                }
            }
            return;
        }
        if (auto it = many.find(holder); it != many.end() && --it->second == 0) {
            many.erase(it);
        }
    }

    template <class F>
    void forEachHolder(F&& f) const {
        for (auto const& c : few) {
            f(c.holder);
        }
        for (auto const& entry : many) {
            f(entry.first);
        }
    }
};

}  // namespace ormel::detail

#pragma GCC visibility pop
