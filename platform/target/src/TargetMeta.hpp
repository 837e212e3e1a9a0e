#pragma once

#include <vector>

#include "ormel/meta/Class.hpp"
#include "ormel/meta/Enum.hpp"
#include "ormel/meta/Property.hpp"

// Private to this library: not exported from its shared object.
#pragma GCC visibility push(hidden)

namespace target::detail {

// The classes, enumerations and properties of the product model, defined together on first use
// because some of them refer to each other.
struct TargetMeta {
    ormel::meta::Enum platform, endianess, rounding;

    ormel::meta::Class data;
    ormel::meta::Class object;
    ormel::meta::Property objectId, objectName;
    ormel::meta::Class alias;
    ormel::meta::Property aliasFor;
    ormel::meta::Class component;
    ormel::meta::Property componentManufacturer;
    ormel::meta::Class hardwareComponent;
    ormel::meta::Property hardwarePlatform, hardwareVendor, hardwareExcluded;
    ormel::meta::Class processor;
    ormel::meta::Property processorLanguageImplementations, processorAliasList;
    ormel::meta::Class fpga;
    ormel::meta::Class languageImplementation;
    ormel::meta::Property liDataTypes, liEnabledParams, liWordSize, liAtomicIntegerSize,
        liAtomicFloatSize, liEndianess, liIntegerDivisionRounding,
        liArithmeticSignedIntegerRightShift;
    ormel::meta::Class dataTypes;
    ormel::meta::Property dtChar, dtShort, dtInt, dtLong, dtSizeT, dtPtrDiffT, dtPointer, dtHalf,
        dtFloat, dtDouble, dtLongLong, dtLanguageImplementation;
    ormel::meta::Class dataType;
    ormel::meta::Property dataTypeSize, dataTypeIsSupported;
    ormel::meta::Class buildMethod;
    ormel::meta::Property buildMethodSupportedHardware;
    ormel::meta::Class board;
    ormel::meta::Property boardProcessors, boardMainProcessor;

    // The eleven data-type properties of DataTypes, in declaration order.
    std::vector<ormel::meta::Property> dataTypeMembers;
};

TargetMeta const& meta();

}  // namespace target::detail

#pragma GCC visibility pop
