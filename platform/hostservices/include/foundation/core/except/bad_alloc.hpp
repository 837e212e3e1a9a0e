#pragma once

#include <new>

#include "foundation/core/except/Exception.hpp"

namespace foundation::core::except {

namespace detail {

// The host's out-of-memory failure: a std::bad_alloc that is also an internal IException.
class bad_alloc_impl : public Exception<IInternalException, std::bad_alloc> {
public:
    bad_alloc_impl() : Exception<IInternalException, std::bad_alloc>(std::bad_alloc()) {}

    bad_alloc_impl const* clone() const override { return new bad_alloc_impl(*this); }
    [[noreturn]] void rethrow() const override { throw *this; }
};

}  // namespace detail

inline detail::bad_alloc_impl bad_alloc() {
    return {};
}

}  // namespace foundation::core::except
