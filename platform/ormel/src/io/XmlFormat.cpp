/*
 * Turns single values and sequences into the texts of the XML format and back. Writing picks the
 * datum's C++ type from the value's type; parsing goes the other way and answers nullopt for text
 * that is no value, which leaves the error message to the caller. Enumerations are handled first,
 * and primitive kinds then share one dispatcher, withPrimitive. Strings and literal names pass
 * through encodeText and decodeText, whose escapes must stay mirror images for written text to
 * read back the same.
 */
#include "XmlFormat.hpp"

#include <algorithm>

#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>

#include "bq/i18n/String.hpp"
#include "ormel/detail/Raise.hpp"
#include "ormel/meta/Enum.hpp"
#include "ormel/meta/PrimitiveType.hpp"

namespace ormel::io::format {

namespace {

// Calls f with a tag for the C++ type that holds this kind, so that one generic lambda serves all
// kinds. Every call of f must return the same type, which is why the callers spell out their
// lambda's return type. The type chosen here must be the one values store, as valueText asks for
// the datum by it.
template <class F>
decltype(auto) withPrimitive(meta::PrimitiveKind kind, F&& f) {
    using K = meta::PrimitiveKind;
    switch (kind) {
        case K::Boolean:
            return f(std::type_identity<bool>{});
        case K::Integer8:
            return f(std::type_identity<signed char>{});
        case K::Integer16:
            return f(std::type_identity<short>{});
        case K::Integer:
            return f(std::type_identity<int>{});
        case K::Integer64:
            return f(std::type_identity<long>{});
        case K::UInteger8:
            return f(std::type_identity<unsigned char>{});
        case K::UInteger16:
            return f(std::type_identity<unsigned short>{});
        case K::UnlimitedNatural:
            return f(std::type_identity<unsigned int>{});
        case K::UInteger64:
            return f(std::type_identity<unsigned long>{});
        case K::Real:
            return f(std::type_identity<double>{});
        case K::String:
            break;
    }
    // String leaves the switch and ends here, so that every path returns.
    return f(std::type_identity<std::u16string>{});
}

// Gives nullptr for an empty type and for any type of another category; callers use that as the
// test for a primitive.
meta::PrimitiveTypeImpl const* primitiveOf(meta::Type const& type) noexcept {
    auto const* impl = type.get();
    if (impl == nullptr || impl->getCategory() != meta::TypeCategory::Primitive) {
        return nullptr;
    }
    return static_cast<meta::PrimitiveTypeImpl const*>(impl);
}

bool isHighSurrogate(char16_t c) noexcept {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) noexcept {
    return c >= 0xDC00 && c <= 0xDFFF;
}

void appendEscape(std::u16string& out, char16_t c) {
    static constexpr char16_t hex[] = u"0123456789ABCDEF";
    out += u"\\u";
    // Takes four bits at a time from the top, so there are four digits whatever the value: U+000A
    // gives 0, 0, 0, A.
    for (int shift = 12; shift >= 0; shift -= 4) {
        out += hex[(c >> shift) & 0xF];
    }
}

// Lower case is accepted too, although appendEscape writes upper case; -1 marks anything else.
int hexDigit(char16_t c) noexcept {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    return -1;
}

template <class T>
std::string numberText(T value) {
    // The error code needs no check because 64 characters hold every number used here: a 64-bit
    // integer takes at most 20 and the shortest form of a double at most 24.
    char buffer[64];
    auto const result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string realText(double value) {
    // to_chars would spell these "nan" and "inf", which parseNumber refuses, so the format's own
    // spellings are written.
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "INF" : "-INF";
    }
    return numberText(value);
}

// Accepts a text only when all of it is one number in the range of T. "12x" stops before its end,
// "300" overflows an unsigned char, and "-1" is no unsigned number; each gives nullopt.
template <class T>
std::optional<T> parseNumber(std::string_view text) {
    if constexpr (std::is_same_v<T, bool>) {
        if (text == "true") {
            return true;
        }
        if (text == "false") {
            return false;
        }
        return std::nullopt;
    } else if constexpr (std::is_same_v<T, double>) {
        if (text == "NaN") {
            return std::numeric_limits<double>::quiet_NaN();
        }
        if (text == "INF") {
            return std::numeric_limits<double>::infinity();
        }
        if (text == "-INF") {
            return -std::numeric_limits<double>::infinity();
        }
        // Only plain decimal forms: from_chars would also take "inf", "nan".
        if (text.empty() || text.find_first_not_of("0123456789+-.eE") != std::string_view::npos) {
            return std::nullopt;
        }
        double value = 0;
        auto const result = std::from_chars(text.data(), text.data() + text.size(), value);
        if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
            return std::nullopt;
        }
        return value;
    } else {
        T value{};
        auto const result = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size()) {
            return std::nullopt;
        }
        return value;
    }
}

std::optional<int> parseEnum(meta::EnumImpl const& enumeration, std::string_view text) {
    auto const name = decodeText(text);
    if (!name) {
        return std::nullopt;
    }
    // Names go first and numbers second, the counterpart of valueText, which writes a number when
    // no literal has the value. A number is therefore accepted without asking whether a literal
    // has it.
    if (auto const* literal = enumeration.findLiteral(std::u16string_view(*name))) {
        return literal->value;
    }
    return parseNumber<int>(text);
}

}  // namespace

std::string encodeText(std::u16string_view text) {
    // Printable ASCII without a backslash is written as it is.
    if (std::all_of(text.begin(), text.end(),
                    [](char16_t c) { return c >= 0x20 && c < 0x80 && c != u'\\'; })) {
        return std::string(text.begin(), text.end());
    }
    std::u16string escaped;
    escaped.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t const c = text[i];
        if (c == u'\\') {
            escaped += u"\\\\";
        } else if (c < 0x20 || c == 0xFFFE || c == 0xFFFF) {
            appendEscape(escaped, c);
        } else if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
            // A proper pair is copied whole, and the extra step of i keeps its second half from
            // being taken for an unpaired surrogate.
            escaped += c;
            escaped += text[++i];
        } else if (isHighSurrogate(c) || isLowSurrogate(c)) {
            appendEscape(escaped, c);
        } else {
            escaped += c;
        }
    }
    // Text that needed escapes alone is plain ASCII by now and can be narrowed unit by unit
    // without the conversion.
    if (std::all_of(escaped.begin(), escaped.end(), [](char16_t c) { return c < 0x80; })) {
        return std::string(escaped.begin(), escaped.end());
    }
    return bq::i18n::to_string(escaped);
}

std::optional<std::u16string> decodeText(std::string_view utf8) {
    std::u16string wide;
    if (std::all_of(utf8.begin(), utf8.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // Plain ASCII is well-formed and widens unit by unit.
        wide.assign(utf8.begin(), utf8.end());
    } else {
        wide = bq::i18n::to_ustring(utf8);
        // The conversion replaces ill-formed input; a file must not be taken
        // for something else than it says.
        if (bq::i18n::to_string(wide) != utf8) {
            return std::nullopt;
        }
    }
    // Without a backslash there is nothing to undo.
    if (wide.find(u'\\') == std::u16string::npos) {
        return wide;
    }
    std::u16string text;
    text.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        if (wide[i] != u'\\') {
            text += wide[i];
            continue;
        }
        if (i + 1 < wide.size() && wide[i + 1] == u'\\') {
            text += u'\\';
            ++i;
            continue;
        }
        // An escape fills positions i to i + 5, so i + 5 must still be an index. A lone backslash
        // at the end, or one before any letter but u, is an error and not kept as text.
        if (i + 5 >= wide.size() || wide[i + 1] != u'u') {
            return std::nullopt;
        }
        int code = 0;
        for (std::size_t k = i + 2; k < i + 6; ++k) {
            int const digit = hexDigit(wide[k]);
            if (digit < 0) {
                return std::nullopt;
            }
            code = code * 16 + digit;
        }
        // Surrogate codes are accepted singly, since that is how encodeText writes unpaired ones.
        text += static_cast<char16_t>(code);
        // Five here and one from the loop skip the six characters of the escape.
        i += 5;
    }
    return text;
}

bool isValueType(meta::Type const& type) noexcept {
    auto const* impl = type.get();
    return impl != nullptr &&
           (impl->isEnum() || impl->getCategory() == meta::TypeCategory::Primitive);
}

std::string valueText(Value const& value) {
    meta::Type const& type = value.getType();
    if (auto const enumeration = meta::Enum::narrow(type)) {
        auto const* datum = value.getDatumAs<int>();
        // The datum is dereferenced below, so this code counts on raiseIncompatible not returning;
        // the same holds for the checks further down.
        if (datum == nullptr) {
            value.raiseIncompatible();
        }
        if (auto const* literal = enumeration->findLiteral(*datum)) {
            return encodeText(literal->name);
        }
        return numberText(*datum);
    }
    auto const* primitive = primitiveOf(type);
    if (primitive == nullptr) {
        value.raiseIncompatible();
    }
    return withPrimitive(primitive->getPrimitiveKind(), [&](auto tag) -> std::string {
        using T = typename decltype(tag)::type;
        auto const* datum = value.getDatumAs<T>();
        if (datum == nullptr) {
            value.raiseIncompatible();
        }
        if constexpr (std::is_same_v<T, std::u16string>) {
            return encodeText(*datum);
        } else if constexpr (std::is_same_v<T, bool>) {
            return *datum ? "true" : "false";
        } else if constexpr (std::is_same_v<T, double>) {
            return realText(*datum);
        } else {
            return numberText(*datum);
        }
    });
}

// An empty result means either that the text is wrong or that the type is neither an enumeration
// nor a primitive; check isValueType first to tell them apart.
std::optional<Value> parseValue(meta::Type const& type, std::string_view text) {
    if (auto const enumeration = meta::Enum::narrow(type)) {
        auto const number = parseEnum(enumeration.getImpl(), text);
        if (!number) {
            return std::nullopt;
        }
        return Value::create(type, *number);
    }
    auto const* primitive = primitiveOf(type);
    if (primitive == nullptr) {
        return std::nullopt;
    }
    return withPrimitive(primitive->getPrimitiveKind(), [&](auto tag) -> std::optional<Value> {
        using T = typename decltype(tag)::type;
        std::optional<T> datum;
        if constexpr (std::is_same_v<T, std::u16string>) {
            datum = decodeText(text);
        } else {
            datum = parseNumber<T>(text);
        }
        if (!datum) {
            return std::nullopt;
        }
        return Value::create(type, *datum);
    });
}

// One bad item refuses the whole sequence, without saying which; a caller that must name it has to
// test the items itself. No texts at all make an empty sequence, not a failure.
std::optional<Value> parseSequence(meta::Type const& type,
                                   std::vector<std::string_view> const& texts) {
    if (auto const enumeration = meta::Enum::narrow(type)) {
        std::vector<int> items;
        items.reserve(texts.size());
        for (auto text : texts) {
            auto const number = parseEnum(enumeration.getImpl(), text);
            if (!number) {
                return std::nullopt;
            }
            items.push_back(*number);
        }
        return Value::createSequence(type, std::move(items));
    }
    auto const* primitive = primitiveOf(type);
    if (primitive == nullptr) {
        return std::nullopt;
    }
    return withPrimitive(primitive->getPrimitiveKind(), [&](auto tag) -> std::optional<Value> {
        using T = typename decltype(tag)::type;
        // The items are collected in their own C++ type, so the sequence is built from a vector of
        // T and not from separate values.
        std::vector<T> items;
        items.reserve(texts.size());
        for (auto text : texts) {
            std::optional<T> datum;
            if constexpr (std::is_same_v<T, std::u16string>) {
                datum = decodeText(text);
            } else {
                datum = parseNumber<T>(text);
            }
            if (!datum) {
                return std::nullopt;
            }
            items.push_back(std::move(*datum));
        }
        return Value::createSequence(type, std::move(items));
    });
}

}  // namespace ormel::io::format
