#pragma once

// What a host does with the class system when host code runs: every call gives the caller an
// array it owns, and takes its inputs as borrowed arrays. A number given where a "logical scalar"
// is declared is true unless it is zero; a NaN is refused with the host's InvalidArgument for its
// position (the first input is 1).

#include <cstddef>
#include <string>
#include <vector>

#include "kelvo/KvsInfo.hpp"
#include "kelvo/KvsValue.hpp"
#include "zx/Matrix.hpp"

namespace kelvo::driver {

using Array = matrix::unique_array;

// Calls a package function by its full name. Answers out[0], null when the function wrote none.
Array callFunction(std::string const& fullName, std::vector<zxArray_tag*> const& inputs,
                   int nlhs = 1);

// Calls the method of the class of self (element 0 decides nothing: the array's class does)
// whose signature the arguments fit best: exact class over subclass and text over "any", then
// the earliest defined; variadic methods only when no other fits. The host's NoMatchingSignature
// when none fits.
Array call(zxArray_tag* self, std::string const& method, std::vector<zxArray_tag*> const& inputs,
           int nlhs = 1);

// The methods of a class with that name, in definition order.
std::vector<KvsMethodInfo*> methods(std::string const& className, std::string const& name);

// Calls one method with the slots as given, bypassing matching; nlhs is passed and updated.
Array callRaw(KvsMethodInfo* method, int& nlhs, std::vector<KvsValue> const& in);

// A new object of the class through its constructor; abstract classes are refused with the
// host's AbstractClass error.
Array construct(std::string const& className, std::vector<zxArray_tag*> const& inputs = {},
                int nlhs = 1);

// A property of element 0 of self as a host value the caller owns (a logical scalar for
// "logical scalar" properties).
Array getProperty(zxArray_tag* self, std::string const& name);
// Sets a property of element 0 of self; a "logical scalar" takes the value's first number, as an
// input does.
void setProperty(zxArray_tag* self, std::string const& name, zxArray_tag* value);
void setPropertySlot(zxArray_tag* self, std::string const& name, KvsValue value);

// Deletes every object of the array as host code does.
void deleteObjects(zxArray_tag* objects);

// An enumerator's member object; it stays the enumerator's.
zxArray_tag* enumerator(std::string const& className, std::string const& name);

// Element i's native object bound under the class named, or null.
void* boundObject(zxArray_tag const* objects, std::size_t index, std::string const& className);

// Slots for callRaw.
KvsValue slot(zxArray_tag* array);
KvsValue slot(std::int64_t value);

}  // namespace kelvo::driver
