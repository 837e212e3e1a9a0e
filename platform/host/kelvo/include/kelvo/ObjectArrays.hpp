#pragma once

// Host object arrays: arrays whose elements are host objects.

#include <cstddef>

#include "kelvo/Interned.hpp"
#include "kelvo/KvsInterface.hpp"
#include "kelvo/KvsValue.hpp"

struct zxArray_tag;

// Element i's interface, or empty past the end and for arrays that hold no objects.
kelvo::KvsInterfacePtr omGetArrayElement(zxArray_tag const* array, std::size_t index);
kelvo::KvsInterfacePtr kvsiGetArrayElement(zxArray_tag const* array, std::size_t index);

// An empty (0 x 0) object array of the class.
zxArray_tag* omCreateKELVOEmpty(kelvo::internal::InternedId classId);
// An m x n object array of the class whose elements are unset until omSetArrayElement.
zxArray_tag* omCreateKELVOMatrix(std::size_t m, std::size_t n, kelvo::internal::InternedId classId);
// Stores the object at position index; the array takes a reference of its own.
void omSetArrayElement(zxArray_tag* array, std::size_t index, kelvo::KvsInterface* element);
// Settles the class of an array made as heterogeneous: the class all its elements share, else the
// nearest superclass they all have, else it stays heterogeneous.
void omSetClassOfHeterogeneousArray(zxArray_tag* array);
// The int32 part of an enumeration object (borrowed), or null for an empty array and for arrays
// without one.
zxArray_tag* omGetUnderlyingArray(zxArray_tag const* array);
bool omIsKELVO(zxArray_tag const* array);
// Constructs one object of the class with its constructor, given one input array.
zxArray_tag* omConstructObjectWithClient(kelvo::internal::InternedId classId, int nrhs,
                                         zxArray_tag* input, kelvo::KvsClient* client);
// A 1 x 1 enumeration object of the class whose int32 part is the array's first number, held at
// int32's bounds beyond them; a NaN is the host's InvalidArgument.
zxArray_tag* omCreateBuiltinBasedArrayFromUnderlyingArray(kelvo::internal::InternedId classId,
                                                          zxArray_tag const* underlying);
// The class id an object array reports; the empty id for other arrays.
kelvo::internal::InternedId omGetClassId(zxArray_tag const* array);
