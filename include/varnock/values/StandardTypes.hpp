#pragma once

#include "ormel/meta/StandardTypes.hpp"
#include "ormel/meta/Type.hpp"
#include "varnock/Api.hpp"
#include "varnock/values/Variant.hpp"

namespace varnock::utilities::types {

// The standard type handle of a primitive element type, from ormel::meta::StandardTypes. An empty
// handle is filled from the meta registry on first use, once per type, safely when several
// threads ask first at the same time; it is never written again afterwards. Every reader of
// StandardTypes in this library goes through here, so no one else writes them.
template <class E>
requires isPrimitiveElementType<E> VARNOCK_REPOSITORY_API ormel::meta::Type const& standardType();

}  // namespace varnock::utilities::types
