#pragma once

#include <cstddef>
#include <string>

#include "resource_core/BaseMsgID.hpp"

// Catalog "kelvo:Invoke": the class system's errors for calls it cannot make. They are raised as
// the host's message exceptions.
namespace kelvo::Invoke {

struct InvalidSelf : resource_core::BaseMsgID {
    InvalidSelf() : BaseMsgID("kelvo:Invoke", "InvalidSelf", 0) {}
};
struct MustBeCellArray : resource_core::BaseMsgID {
    MustBeCellArray() : BaseMsgID("kelvo:Invoke", "MustBeCellArray", 0) {}
};
// (zero-based cell index)
struct MustBeString : resource_core::BaseMsgID {
    explicit MustBeString(long index) : BaseMsgID("kelvo:Invoke", "MustBeString", 1) {
        setArgument(0, index);
    }
};
// (argument index)
struct InvalidArgument : resource_core::BaseMsgID {
    explicit InvalidArgument(long index) : BaseMsgID("kelvo:Invoke", "InvalidArgument", 1) {
        setArgument(0, index);
    }
};
// (method or function name)
struct NoMatchingSignature : resource_core::BaseMsgID {
    explicit NoMatchingSignature(std::string const& name)
        : BaseMsgID("kelvo:Invoke", "NoMatchingSignature", 1) {
        setArgument(0, name);
    }
};
// (class name)
struct AbstractClass : resource_core::BaseMsgID {
    explicit AbstractClass(std::string const& name)
        : BaseMsgID("kelvo:Invoke", "AbstractClass", 1) {
        setArgument(0, name);
    }
};
// (name)
struct UnknownName : resource_core::BaseMsgID {
    explicit UnknownName(std::string const& name) : BaseMsgID("kelvo:Invoke", "UnknownName", 1) {
        setArgument(0, name);
    }
};
// (full name)
struct AlreadyRegistered : resource_core::BaseMsgID {
    explicit AlreadyRegistered(std::string const& name)
        : BaseMsgID("kelvo:Invoke", "AlreadyRegistered", 1) {
        setArgument(0, name);
    }
};

}  // namespace kelvo::Invoke

namespace kelvo {

// Raises an error of the catalog above as the host's message exception.
template <class Id, class... Args>
[[noreturn]] void raiseHostError(Args const&... args);

}  // namespace kelvo

#include <exception>

#include "foundation/core/except/Exception.hpp"

template <class Id, class... Args>
void kelvo::raiseHostError(Args const&... args) {
    throw foundation::core::except::Exception<Id, std::exception>(Id(args...));
}
