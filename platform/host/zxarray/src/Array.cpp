#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <numeric>
#include <stdexcept>

#include "ArrayImpl.hpp"

namespace {

std::atomic<long> liveArrays{0};

zxArray_tag* make(zxClassID id, std::vector<std::size_t> dims) {
    auto* array = new zxArray_tag;
    array->classId = id;
    array->dims = std::move(dims);
    return array;
}

template <class T>
T read(zxArray_tag const* array, std::size_t index) {
    T value;
    std::memcpy(&value, array->bytes.data() + index * sizeof(T), sizeof(T));
    return value;
}

}  // namespace

zxArray_tag::zxArray_tag() {
    liveArrays.fetch_add(1, std::memory_order_relaxed);
}

zxArray_tag::~zxArray_tag() {
    for (zxArray_tag* cell : cells) {
        if (cell != nullptr) {
            zxDestroyArray(cell);
        }
    }
    liveArrays.fetch_sub(1, std::memory_order_relaxed);
}

namespace zx::detail {

std::size_t elementSize(zxClassID id) {
    switch (id) {
        case zxLOGICAL_CLASS:
        case zxINT8_CLASS:
        case zxUINT8_CLASS:
            return 1;
        case zxCHAR_CLASS:
        case zxINT16_CLASS:
        case zxUINT16_CLASS:
            return 2;
        case zxSINGLE_CLASS:
        case zxINT32_CLASS:
        case zxUINT32_CLASS:
            return 4;
        case zxDOUBLE_CLASS:
        case zxINT64_CLASS:
        case zxUINT64_CLASS:
            return 8;
        default:
            return 0;
    }
}

std::size_t count(std::vector<std::size_t> const& dims) {
    return std::accumulate(dims.begin(), dims.end(), std::size_t{1}, std::multiplies<>());
}

}  // namespace zx::detail

zxArray_tag* zxCreateString_UTF16(char16_t const* text) {
    std::u16string_view const chars = text == nullptr ? std::u16string_view() : text;
    return zxCreateCharMatrix(1, chars.size(), chars);
}

zxArray_tag* zxCreateCharMatrix(std::size_t rows, std::size_t cols, std::u16string_view chars) {
    if (rows * cols != chars.size()) {
        throw std::invalid_argument("The characters do not fill the char array.");
    }
    zxArray_tag* array = make(zxCHAR_CLASS, {rows, cols});
    array->bytes.resize(chars.size() * sizeof(char16_t));
    if (!chars.empty()) {
        std::memcpy(array->bytes.data(), chars.data(), array->bytes.size());
    }
    return array;
}

zxArray_tag* zxCreateStringArray(std::size_t rows, std::size_t cols,
                                 std::vector<std::u16string> const& texts) {
    if (rows * cols != texts.size()) {
        throw std::invalid_argument("The texts do not fill the string array.");
    }
    zxArray_tag* array = make(zxSTRING_CLASS, {rows, cols});
    array->strings = texts;
    return array;
}

zxArray_tag* zxCreateCellMatrix(std::size_t rows, std::size_t cols) {
    zxArray_tag* array = make(zxCELL_CLASS, {rows, cols});
    array->cells.assign(rows * cols, nullptr);
    return array;
}

zxArray_tag* zxCreateNumericArray(std::vector<std::size_t> const& dims, zxClassID numericClass) {
    std::size_t const size = zx::detail::elementSize(numericClass);
    if (size == 0 || numericClass == zxCHAR_CLASS) {
        throw std::invalid_argument("Not a numeric array class.");
    }
    zxArray_tag* array = make(numericClass, dims);
    array->bytes.assign(zx::detail::count(dims) * size, 0);
    return array;
}

zxArray_tag* zxCreateDoubleScalar(double value) {
    zxArray_tag* array = zxCreateNumericArray({1, 1}, zxDOUBLE_CLASS);
    std::memcpy(array->bytes.data(), &value, sizeof value);
    return array;
}

zxArray_tag* zxCreateLogicalScalar(bool value) {
    zxArray_tag* array = zxCreateNumericArray({1, 1}, zxLOGICAL_CLASS);
    array->bytes[0] = value ? 1 : 0;
    return array;
}

zxArray_tag* zxCreateInt32Scalar(std::int32_t value) {
    zxArray_tag* array = zxCreateNumericArray({1, 1}, zxINT32_CLASS);
    std::memcpy(array->bytes.data(), &value, sizeof value);
    return array;
}

zxArray_tag* zxCreateFunctionHandle(std::string name) {
    zxArray_tag* array = make(zxFUNCTION_CLASS, {1, 1});
    array->functionName = std::move(name);
    return array;
}

zxArray_tag* zxCreateObjectArray(std::size_t rows, std::size_t cols,
                                 std::unique_ptr<zxObjectData> data) {
    zxArray_tag* array = make(zxOBJECT_CLASS, {rows, cols});
    array->objects = std::move(data);
    return array;
}

zxClassID zxGetClassID(zxArray_tag const* array) {
    return array->classId;
}

std::string zxGetClassName(zxArray_tag const* array) {
    switch (array->classId) {
        case zxCELL_CLASS:
            return "cell";
        case zxLOGICAL_CLASS:
            return "logical";
        case zxCHAR_CLASS:
            return "char";
        case zxDOUBLE_CLASS:
            return "double";
        case zxSINGLE_CLASS:
            return "single";
        case zxINT8_CLASS:
            return "int8";
        case zxUINT8_CLASS:
            return "uint8";
        case zxINT16_CLASS:
            return "int16";
        case zxUINT16_CLASS:
            return "uint16";
        case zxINT32_CLASS:
            return "int32";
        case zxUINT32_CLASS:
            return "uint32";
        case zxINT64_CLASS:
            return "int64";
        case zxUINT64_CLASS:
            return "uint64";
        case zxFUNCTION_CLASS:
            return "function_handle";
        case zxSTRING_CLASS:
            return "string";
        case zxOBJECT_CLASS:
            return array->objects ? array->objects->className() : std::string();
        default:
            return "unknown";
    }
}

std::size_t zxGetNumberOfDimensions(zxArray_tag const* array) {
    return array->dims.size();
}

std::vector<std::size_t> zxGetDimensions(zxArray_tag const* array) {
    return array->dims;
}

std::size_t zxGetNumberOfElements(zxArray_tag const* array) {
    return zx::detail::count(array->dims);
}

std::size_t zxGetM(zxArray_tag const* array) {
    return array->dims.empty() ? 1 : array->dims[0];
}

std::size_t zxGetN(zxArray_tag const* array) {
    return array->dims.size() < 2 ? 1 : array->dims[1];
}

bool zxIsEmpty(zxArray_tag const* array) {
    return zxGetNumberOfElements(array) == 0;
}

bool zxIsClass(zxArray_tag const* array, char const* className) {
    if (array == nullptr || className == nullptr) {
        return false;
    }
    if (array->classId == zxOBJECT_CLASS) {
        return array->objects && array->objects->isClass(className);
    }
    return zxGetClassName(array) == className;
}

bool zxIsNumeric(zxArray_tag const* array) {
    return array->classId >= zxDOUBLE_CLASS && array->classId <= zxUINT64_CLASS;
}

void* zxGetData(zxArray_tag* array) {
    return zx::detail::elementSize(array->classId) == 0 ? nullptr : array->bytes.data();
}

void const* zxGetData(zxArray_tag const* array) {
    return zx::detail::elementSize(array->classId) == 0 ? nullptr : array->bytes.data();
}

double zxGetScalarValue(zxArray_tag const* array, std::size_t index) {
    if (index >= zxGetNumberOfElements(array)) {
        return 0;
    }
    switch (array->classId) {
        case zxLOGICAL_CLASS:
            return array->bytes[index] != 0 ? 1 : 0;
        case zxDOUBLE_CLASS:
            return read<double>(array, index);
        case zxSINGLE_CLASS:
            return read<float>(array, index);
        case zxINT8_CLASS:
            return read<std::int8_t>(array, index);
        case zxUINT8_CLASS:
            return read<std::uint8_t>(array, index);
        case zxINT16_CLASS:
            return read<std::int16_t>(array, index);
        case zxUINT16_CLASS:
            return read<std::uint16_t>(array, index);
        case zxINT32_CLASS:
            return read<std::int32_t>(array, index);
        case zxUINT32_CLASS:
            return read<std::uint32_t>(array, index);
        case zxINT64_CLASS:
            return static_cast<double>(read<std::int64_t>(array, index));
        case zxUINT64_CLASS:
            return static_cast<double>(read<std::uint64_t>(array, index));
        default:
            return 0;
    }
}

std::u16string zxGetChars(zxArray_tag const* array) {
    if (array->classId != zxCHAR_CLASS) {
        return {};
    }
    std::u16string chars(array->bytes.size() / sizeof(char16_t), u'\0');
    if (!chars.empty()) {
        std::memcpy(chars.data(), array->bytes.data(), array->bytes.size());
    }
    return chars;
}

std::u16string zxGetStringElement(zxArray_tag const* array, std::size_t index) {
    return array->strings.at(index);
}

std::string zxGetFunctionName(zxArray_tag const* array) {
    return array->functionName;
}

zxObjectData* zxGetObjectData(zxArray_tag const* array) {
    return array->objects.get();
}

char16_t* zxArrayToString_UTF16(zxArray_tag const* array) {
    if (array == nullptr || array->classId != zxCHAR_CLASS || zxGetM(array) > 1) {
        return nullptr;
    }
    std::u16string const chars = zxGetChars(array);
    auto* buffer = static_cast<char16_t*>(std::malloc((chars.size() + 1) * sizeof(char16_t)));
    if (buffer == nullptr) {
        throw std::bad_alloc();
    }
    std::copy(chars.begin(), chars.end(), buffer);
    buffer[chars.size()] = u'\0';
    return buffer;
}

void zxFreeEx(void* buffer) {
    std::free(buffer);
}

void zxSetCell(zxArray_tag* cell, std::size_t index, zxArray_tag* value) {
    if (cell->classId != zxCELL_CLASS || index >= cell->cells.size()) {
        throw std::out_of_range("No such cell.");
    }
    std::swap(cell->cells[index], value);
    if (value != nullptr) {
        zxDestroyArray(value);
    }
}

zxArray_tag* zxGetCell(zxArray_tag const* cell, std::size_t index) {
    if (cell->classId != zxCELL_CLASS || index >= cell->cells.size()) {
        return nullptr;
    }
    return cell->cells[index];
}

void zxDestroyArray(zxArray_tag* array) {
    if (array != nullptr && array->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        delete array;
    }
}

void intrusive_ptr_add_ref(zxArray_tag* array) {
    array->refs.fetch_add(1, std::memory_order_relaxed);
}

void intrusive_ptr_release(zxArray_tag* array) {
    zxDestroyArray(array);
}

void zxSetArrayScope(zxArray_tag* array, int scope) {
    array->scope = scope;
}

int zxGetArrayScope(zxArray_tag const* array) {
    return array->scope;
}

long zxGetReferenceCount(zxArray_tag const* array) {
    return array->refs.load(std::memory_order_relaxed);
}

long zxLiveArrayCount() {
    return liveArrays.load(std::memory_order_relaxed);
}
