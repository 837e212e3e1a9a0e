#pragma once

#include "ormel/meta/Type.hpp"

namespace ormel::meta {

// Process-wide handles of the standard primitive types. They are empty until
// somebody fills them from the meta registry; filling them once, safely, is
// the caller's business.
struct StandardTypes {
    static Type booleanMeta;
    static Type integer8Meta;
    static Type integer16Meta;
    static Type integerMeta;
    static Type integer64Meta;
    static Type uinteger8Meta;
    static Type uinteger16Meta;
    static Type unlimitedNaturalMeta;
    static Type uinteger64Meta;
    static Type realMeta;
    static Type stringMeta;
};

}  // namespace ormel::meta
