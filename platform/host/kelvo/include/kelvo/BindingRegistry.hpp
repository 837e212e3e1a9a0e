#pragma once

#include "kelvo/Interned.hpp"
#include "kelvo/KvsInterface.hpp"
#include "kelvo/KvsValue.hpp"

struct zxArray_tag;

namespace kelvo {
class KvsInterface;
}

namespace kelvo::factory::basic {

// Native objects and the host objects bound to them. While a host object lives, announcing its
// native again gives the same host object. Safe for concurrent use.
class BindingRegistry {
public:
    // A new host object of the class bound to the native object, which the host object then
    // owns (the class's description destroys it with the object). A 1 x 1 array.
    static zxArray_tag* announce(void* native, internal::InternedId classId);
    // The host object bound to the native, made when there is none (created is then set). A null
    // native gives a fresh unbound object of the class. A 1 x 1 array.
    static zxArray_tag* announce(void* native, internal::InternedId classId, bool& created);
    // The same host object by itself, for writers that put it into an array of their own.
    static KvsInterfacePtr announceObject(void* native, internal::InternedId classId,
                                          bool& created);
    // Binds the host object under construction (element 0 of the array) to the wrapper.
    static void announceForConstructor(void* wrapper, internal::InternedId classId,
                                       KvsValue& object, bool owns);
    // Ends the native's binding; unknown natives are ignored.
    static void retract(void const* native);
    // Whether the native is bound to a live host object that is not deleted.
    static bool isBound(void const* native);
};

}  // namespace kelvo::factory::basic
