#pragma once

// The host's array helpers in the matrix namespace: owners, numeric creation, the host's argument
// count errors and the variable-name check.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "zx/Array.hpp"

namespace matrix {

namespace detail {

struct zxDestroy_deleter {
    void operator()(zxArray_tag* array) const noexcept;
};

// A zero-filled numeric array of the given dimensions and class; only real arrays exist here.
zxArray_tag* do_create_numeric(std::vector<std::size_t> const& dims, zxClassID numericClass,
                               bool real);

// The host's errors for a call with too many outputs, too many inputs or too few inputs.
[[noreturn]] void error_maxlhs();
[[noreturn]] void error_maxrhs();
[[noreturn]] void error_minrhs();

namespace noninlined::zx_array_api {

// Whether the text may name a host variable or function: an ASCII letter, then at most 62 ASCII
// letters, digits or underscores, and no keyword of the host language.
bool zxIsValidZblName(std::u16string const& name);

}  // namespace noninlined::zx_array_api

}  // namespace detail

using unique_array = std::unique_ptr<zxArray_tag, detail::zxDestroy_deleter>;

// An owner that destroys the array.
inline unique_array from_zorbel(zxArray_tag* array) {
    return unique_array(array);
}

}  // namespace matrix
