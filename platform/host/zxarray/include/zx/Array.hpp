#pragma once

// The host's array interface: every host value is a host array, handled as a zxArray_tag pointer.
// Arrays are reference counted; zxDestroyArray drops one reference and the array is freed at zero.
// The counts are atomic, so an array may be released on another thread than the one that made it;
// its contents are used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct zxArray_tag;

// Array classes. Only the function-handle number is fixed by the host; the rest are ours.
enum zxClassID : int {
    zxUNKNOWN_CLASS = 0,
    zxCELL_CLASS = 1,
    zxLOGICAL_CLASS = 3,
    zxCHAR_CLASS = 4,
    zxDOUBLE_CLASS = 6,
    zxSINGLE_CLASS = 7,
    zxINT8_CLASS = 8,
    zxUINT8_CLASS = 9,
    zxINT16_CLASS = 10,
    zxUINT16_CLASS = 11,
    zxINT32_CLASS = 12,
    zxUINT32_CLASS = 13,
    zxINT64_CLASS = 14,
    zxUINT64_CLASS = 15,
    zxFUNCTION_CLASS = 16,
    zxSTRING_CLASS = 17,
    zxOBJECT_CLASS = 18,
};

// What an object array holds. The class system makes and reads it; the array only owns it and
// destroys it with the array.
class zxObjectData {
public:
    virtual ~zxObjectData() = default;
    // The class the array reports: zxGetClassName and zxIsClass answer from it.
    virtual std::string className() const = 0;
    // Whether the array is also of the named class (an alias of its class, say).
    virtual bool isClass(std::string_view name) const { return name == className(); }
};

// ---- making arrays ----

// A 1 x N character array of the text up to its first null character.
zxArray_tag* zxCreateString_UTF16(char16_t const* text);
// A rows x cols character array of exactly the characters given, column by column; nulls stay.
zxArray_tag* zxCreateCharMatrix(std::size_t rows, std::size_t cols, std::u16string_view chars);
// A rows x cols string array, elements column by column.
zxArray_tag* zxCreateStringArray(std::size_t rows, std::size_t cols,
                                 std::vector<std::u16string> const& texts);
// A rows x cols cell array whose cells are all unset.
zxArray_tag* zxCreateCellMatrix(std::size_t rows, std::size_t cols);
// A zero-filled real numeric or logical array of the given dimensions.
zxArray_tag* zxCreateNumericArray(std::vector<std::size_t> const& dims, zxClassID numericClass);
zxArray_tag* zxCreateDoubleScalar(double value);
zxArray_tag* zxCreateLogicalScalar(bool value);
zxArray_tag* zxCreateInt32Scalar(std::int32_t value);
// A 1 x 1 handle to the host function of that name.
zxArray_tag* zxCreateFunctionHandle(std::string name);
// A rows x cols object array over the class system's data.
zxArray_tag* zxCreateObjectArray(std::size_t rows, std::size_t cols,
                                 std::unique_ptr<zxObjectData> data);

// ---- reading arrays ----

zxClassID zxGetClassID(zxArray_tag const* array);
// "cell", "logical", "char", "double", ..., "function_handle", "string", or the object class.
std::string zxGetClassName(zxArray_tag const* array);
std::size_t zxGetNumberOfDimensions(zxArray_tag const* array);
std::vector<std::size_t> zxGetDimensions(zxArray_tag const* array);
// The product of the dimensions.
std::size_t zxGetNumberOfElements(zxArray_tag const* array);
std::size_t zxGetM(zxArray_tag const* array);
std::size_t zxGetN(zxArray_tag const* array);
bool zxIsEmpty(zxArray_tag const* array);
// True when the array is of that class; object arrays answer through their data.
bool zxIsClass(zxArray_tag const* array, char const* className);
bool zxIsNumeric(zxArray_tag const* array);

// The element storage of a numeric, logical (one byte per element) or char array, else null.
void* zxGetData(zxArray_tag* array);
void const* zxGetData(zxArray_tag const* array);
// Element i of a numeric or logical array converted to double; 0 past the end or for other classes.
double zxGetScalarValue(zxArray_tag const* array, std::size_t index = 0);
// Every character of a char array, nulls included, column by column.
std::u16string zxGetChars(zxArray_tag const* array);
// Element i of a string array.
std::u16string zxGetStringElement(zxArray_tag const* array, std::size_t index);
// The function a handle names; empty for other arrays.
std::string zxGetFunctionName(zxArray_tag const* array);
// The object array's data, null for other arrays.
zxObjectData* zxGetObjectData(zxArray_tag const* array);

// A new buffer with the text of a char array with at most one row, or null (not a char array,
// several rows). Freed with zxFreeEx.
char16_t* zxArrayToString_UTF16(zxArray_tag const* array);
void zxFreeEx(void* buffer);

// ---- cells ----

// The cell takes the value (and the one reference the caller had); a value already there is
// released.
void zxSetCell(zxArray_tag* cell, std::size_t index, zxArray_tag* value);
// Borrowed; null when unset or past the end.
zxArray_tag* zxGetCell(zxArray_tag const* cell, std::size_t index);

// ---- lifetime ----

void zxDestroyArray(zxArray_tag* array);
void intrusive_ptr_add_ref(zxArray_tag* array);
void intrusive_ptr_release(zxArray_tag* array);
// Scope 0: the array outlives the current call. Only recorded, since nothing is freed behind the
// caller's back.
void zxSetArrayScope(zxArray_tag* array, int scope);
int zxGetArrayScope(zxArray_tag const* array);
// For tests: the references an array has, and how many arrays are alive in the process.
long zxGetReferenceCount(zxArray_tag const* array);
long zxLiveArrayCount();
