/*
 * Applies the same random sequence of set, erase and find to the pointer table and to
 * std::unordered_map, and demands equal answers throughout. The generator has a fixed seed, so a
 * failing step number can be reproduced.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "PointerMap.hpp"

namespace {

// The binding table against the standard map, through growth and many removals that shift
// entries back, with keys that crowd the same slots.
TEST(PointerMapTest, AgreesWithTheStandardMap) {
    kelvo::detail::PointerMap<int> table;
    std::unordered_map<void const*, int> expected;
    std::mt19937 random(7);
    std::vector<char> storage(1 << 16);
    auto const key = [&](std::size_t i) {
        // Keys are addresses 16 bytes apart that are never read through. The largest index, 2999,
        // gives offset 47984, below the 65536 bytes of storage, so different indexes never share a
        // key.
        return static_cast<void const*>(&storage[(i * 16) % storage.size()]);
    };
    for (int step = 0; step < 200000; ++step) {
        void const* k = key(random() % 3000);
        switch (random() % 3) {
            case 0:
                table.set(k, step);
                expected[k] = step;
                break;
            case 1:
                table.erase(k);
                expected.erase(k);
                break;
            default: {
                int const* found = table.find(k);
                auto const it = expected.find(k);
                ASSERT_EQ(found != nullptr, it != expected.end()) << step;
                if (found != nullptr) {
                    ASSERT_EQ(*found, it->second) << step;
                }
            }
        }
    }
    // Equal sizes together with every expected key being found rule out leftover entries.
    EXPECT_EQ(table.size(), expected.size());
    for (auto const& [k, value] : expected) {
        ASSERT_NE(table.find(k), nullptr);
        EXPECT_EQ(*table.find(k), value);
    }
}

}  // namespace
