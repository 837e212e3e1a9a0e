#include "sharing/isValidZORBELName.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

namespace varnock::repository::internal::sharing {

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

bool isValidZORBELName(std::u16string_view name) {
    if (name.empty() || name.size() > maximumLength || !isLetter(name.front())) {
        return false;
    }
    if (!std::all_of(name.begin(), name.end(), isNameCharacter)) {
        return false;
    }
    return std::find(keywords.begin(), keywords.end(), name) == keywords.end();
}

}  // namespace varnock::repository::internal::sharing
