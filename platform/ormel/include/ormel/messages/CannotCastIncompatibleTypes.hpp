#pragma once

#include <string>

#include "resource_core/BaseMsgID.hpp"

namespace ormel::messages {

// A model value did not have the type it was read as. Argument: the
// qualified name of the value's type.
class CannotCastIncompatibleTypes : public resource_core::BaseMsgID {
public:
    template <class QualifiedName>
    explicit CannotCastIncompatibleTypes(QualifiedName const& qualifiedName)
        : BaseMsgID("ormel:messages", "CannotCastIncompatibleTypes", 1) {
        setArguments(qualifiedName);
    }
};

}  // namespace ormel::messages
