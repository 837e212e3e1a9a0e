#pragma once

#include <string>

namespace kelvo::factory {

namespace full {

// The base of every native wrapper bound to a host object; dying, it retracts its binding.
class Wrappable {
public:
    virtual ~Wrappable();
};

}  // namespace full

// The full host class name of the objects bound to wrappers of interface W; specialised for each
// wrapper interface.
template <class W>
struct HandleTraits;

namespace impl {

// Refuses a null self, or one no host object is bound to any more, with the host's InvalidSelf.
void validateSelfPointer(void const* self);

template <class W>
void validateSelfPointer(W const* self) {
    validateSelfPointer(static_cast<void const*>(static_cast<full::Wrappable const*>(self)));
}

}  // namespace impl

}  // namespace kelvo::factory
