#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "zx/Array.hpp"

// One host array. Numeric, logical and char arrays keep their elements as bytes; strings, cells,
// function handles and objects have storage of their own.
struct zxArray_tag {
    zxClassID classId = zxUNKNOWN_CLASS;
    std::vector<std::size_t> dims;
    std::vector<unsigned char> bytes;
    std::vector<std::u16string> strings;
    std::vector<zxArray_tag*> cells;
    std::string functionName;
    std::unique_ptr<zxObjectData> objects;
    std::atomic<long> refs{1};
    int scope = -1;

    zxArray_tag();
    ~zxArray_tag();
    zxArray_tag(zxArray_tag const&) = delete;
    zxArray_tag& operator=(zxArray_tag const&) = delete;
};

namespace zx::detail {

std::size_t elementSize(zxClassID id);
std::size_t count(std::vector<std::size_t> const& dims);

}  // namespace zx::detail
