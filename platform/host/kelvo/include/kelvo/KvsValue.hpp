#pragma once

#include <cstdint>

struct zxArray_tag;

namespace kelvo {

// One argument slot: a host array, or for a "logical scalar" the value itself.
union KvsValue {
    zxArray_tag* array;
    std::int64_t value;
};

// The host's client of a call; opaque here, and it may be null.
class KvsClient;

}  // namespace kelvo
