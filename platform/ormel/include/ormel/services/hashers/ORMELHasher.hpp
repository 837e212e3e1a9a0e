#pragma once

#include <cstdint>
#include <cstring>

#include <boost/uuid/uuid.hpp>

namespace ormel::services::hashers {

// Hash of a 16-byte element identifier. Sequentially generated identifiers
// differ in their last bytes only, so both halves are mixed.
struct ORMELHasher {
    std::uint64_t operator()(boost::uuids::uuid const& id) const noexcept {
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        std::memcpy(&high, id.data, 8);
        std::memcpy(&low, id.data + 8, 8);
        std::uint64_t h = high ^ (low + 0x9e3779b97f4a7c15ULL + (high << 6) + (high >> 2));
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ULL;
        h ^= h >> 33;
        return h;
    }
};

}  // namespace ormel::services::hashers
