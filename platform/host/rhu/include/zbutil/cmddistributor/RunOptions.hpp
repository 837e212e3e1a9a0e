#pragma once

#include "zx/Array.hpp"

namespace zbutil::cmddistributor {

// How the virtual machine runs one request. The module always passes the defaults.
struct RunOptions {};

// Owns one output array of a request.
struct ZxArrayDeleter {
    void operator()(zxArray_tag* array) const noexcept { zxDestroyArray(array); }
};

}  // namespace zbutil::cmddistributor

namespace cmddistributor = zbutil::cmddistributor;
