/*
 * Turns one value into text by its type: an enumeration goes by its literal, a primitive goes by
 * its kind to text(), which hands numbers on to number(). visitPrimitiveKind supplies the C++
 * type, so one generic lambda serves the kinds it visits. Values that fit neither path are refused
 * through raiseIncompatible.
 */
#include "varnock/foundation/utils/ValueToString.hpp"

#include <charconv>
#include <cmath>
#include <string>
#include <type_traits>

#include "bq/i18n/String.hpp"
#include "ormel/meta/Enum.hpp"
#include "ormel/meta/PrimitiveType.hpp"

namespace varnock::foundation::utils {
namespace {

// Widens byte by byte, which is right for 7-bit characters only; the digits, signs and exponents
// from to_chars are such.
std::u16string ascii(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

template <class T>
std::u16string number(T value) {
    if constexpr (std::is_same_v<T, double>) {
        // Handled before to_chars, which would write nan and inf in lower case.
        if (std::isnan(value)) {
            return u"NaN";
        }
        if (std::isinf(value)) {
            return value < 0 ? u"-Inf" : u"Inf";
        }
    }
    // 64 is ample: a 64-bit integer takes at most 20 characters and a shortest-form double 24, so
    // the error code needs no check.
    char buffer[64];
    auto const result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ascii(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

template <class T>
std::u16string text(T const& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? u"true" : u"false";
    } else if constexpr (std::is_same_v<T, std::u16string>) {
        return value;
    } else if constexpr (std::is_same_v<T, signed char> || std::is_same_v<T, unsigned char>) {
        return number(static_cast<int>(value));
    } else {
        return number(value);
    }
}

}  // namespace

std::u16string ValueToString::convert(ormel::Value const& value) {
    ormel::meta::Type const& type = value.getType();
    if (value.getKind() != ormel::Value::singleKind || !type) {
        value.raiseIncompatible();
    }
    auto const& impl = type.getImpl();
    if (impl.isEnum()) {
        int const code = value.getValue<int>();
        auto const* literal = ormel::meta::Enum::narrow(type)->findLiteral(code);
        return literal != nullptr ? literal->name : number(code);
    }
    if (impl.getCategory() != ormel::meta::TypeCategory::Primitive) {
        value.raiseIncompatible();
    }
    auto const kind = static_cast<ormel::meta::PrimitiveTypeImpl const&>(impl).getPrimitiveKind();
    return ormel::detail::visitPrimitiveKind(kind, [&](auto* tag) -> std::u16string {
        using T = std::remove_pointer_t<decltype(tag)>;
        if (!value.hasDatum()) {
            // T() is the zero value: false for a Boolean, 0 for a number, an empty text for a
            // string.
            return text(T());
        }
        if (auto const* datum = value.getDatumAs<T>()) {
            return text(*datum);
        }
        value.raiseIncompatible();
    });
}

}  // namespace varnock::foundation::utils
