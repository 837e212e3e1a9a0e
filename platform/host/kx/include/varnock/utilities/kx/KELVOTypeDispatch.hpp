#pragma once

#include "varnock/utilities/types/Variant.hpp"

struct zxArray_tag;

namespace varnock::utilities::kx {

// A host value as a property value: logicals, integers of each width and reals as lists of their
// type (single widened to double); a char array as its texts, one a row; string arrays and cells
// of texts as their texts; an array of model objects as its elements (null where unbound); an
// enumeration object as its int32 value. Anything else is empty (monostate). Elements go column
// by column.
struct KELVOTypeDispatch {
    types::Variant operator()(zxArray_tag const* value) const;
};

}  // namespace varnock::utilities::kx
