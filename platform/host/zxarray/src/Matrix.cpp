#include "zx/Matrix.hpp"

#include <algorithm>
#include <array>
#include <exception>
#include <string_view>

#include "foundation/core/except/Exception.hpp"
#include "zx/ArrayErrors.hpp"

namespace matrix::detail {

void zxDestroy_deleter::operator()(zxArray_tag* array) const noexcept {
    zxDestroyArray(array);
}

zxArray_tag* do_create_numeric(std::vector<std::size_t> const& dims, zxClassID numericClass,
                               bool /*real*/) {
    return zxCreateNumericArray(dims, numericClass);
}

void error_maxlhs() {
    throw foundation::core::except::Exception<zorbel::Array::TooManyOutputs>({});
}

void error_maxrhs() {
    throw foundation::core::except::Exception<zorbel::Array::TooManyInputs>({});
}

void error_minrhs() {
    throw foundation::core::except::Exception<zorbel::Array::TooFewInputs>({});
}

namespace noninlined::zx_array_api {

namespace {

constexpr std::size_t maximumLength = 63;

// The words the host language reserves for its statements.
constexpr std::array<std::u16string_view, 15> keywords = {
    u"break",    u"case",   u"catch", u"continue", u"else",   u"elseif", u"end",  u"for",
    u"function", u"global", u"if",    u"return",   u"switch", u"try",    u"while"};

bool isLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isNameCharacter(char16_t c) {
    return isLetter(c) || (c >= u'0' && c <= u'9') || c == u'_';
}

}  // namespace

bool zxIsValidZblName(std::u16string const& name) {
    if (name.empty() || name.size() > maximumLength || !isLetter(name.front())) {
        return false;
    }
    if (!std::all_of(name.begin(), name.end(), isNameCharacter)) {
        return false;
    }
    return std::find(keywords.begin(), keywords.end(), name) == keywords.end();
}

}  // namespace noninlined::zx_array_api

}  // namespace matrix::detail
