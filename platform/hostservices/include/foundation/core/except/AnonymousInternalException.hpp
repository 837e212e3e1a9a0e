#pragma once

#include "foundation/core/except/Exception.hpp"

namespace foundation::core::except::detail {

// Wraps a standard exception E so that it is an IException as well as an E.
template <class E>
class AnonymousInternalException : public Exception<IInternalException, E> {
public:
    explicit AnonymousInternalException(E const& e) : Exception<IInternalException, E>(e) {}

    AnonymousInternalException const* clone() const override {
        return new AnonymousInternalException(*this);
    }
    [[noreturn]] void rethrow() const override { throw *this; }
};

}  // namespace foundation::core::except::detail
