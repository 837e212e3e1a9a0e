#pragma once

#include "resource_core/BaseMsgID.hpp"

// Catalog "zorbel:Array": the host's errors for values and argument counts. They are raised as the
// host's message exceptions (foundation::core::except::Exception<Id, std::exception>).
namespace zorbel::Array {

struct NotScalarText : resource_core::BaseMsgID {
    NotScalarText() : BaseMsgID("zorbel:Array", "NotScalarText", 0) {}
};
struct TooManyOutputs : resource_core::BaseMsgID {
    TooManyOutputs() : BaseMsgID("zorbel:Array", "TooManyOutputs", 0) {}
};
struct TooManyInputs : resource_core::BaseMsgID {
    TooManyInputs() : BaseMsgID("zorbel:Array", "TooManyInputs", 0) {}
};
struct TooFewInputs : resource_core::BaseMsgID {
    TooFewInputs() : BaseMsgID("zorbel:Array", "TooFewInputs", 0) {}
};

}  // namespace zorbel::Array
