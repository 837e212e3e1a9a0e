#pragma once

#include <string>

namespace kelvo::internal {

// An interned name: equal names give the same id, so ids compare by pointer. Interned texts live
// until the process ends.
using InternedId = std::string const*;

// A null or empty name gives the empty id.
InternedId makeInterned(char const* name);
InternedId makeInterned(std::string const& name);
InternedId emptyId();

inline std::string const& nameOf(InternedId id) {
    return id == nullptr ? *emptyId() : *id;
}

}  // namespace kelvo::internal
