#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "ormel/ModelElement.hpp"
#include "ormel/meta/PrimitiveType.hpp"

namespace ormel::detail {

// The C++ type of each standard primitive type.
template <class T>
struct PrimitiveTraits {
    static constexpr bool isPrimitive = false;
    static constexpr bool isInteger = false;
};

#define ORMEL_PRIMITIVE(T, KIND, INTEGER)                                      \
    template <>                                                                \
    struct PrimitiveTraits<T> {                                                \
        static constexpr bool isPrimitive = true;                              \
        static constexpr bool isInteger = INTEGER;                             \
        static constexpr meta::PrimitiveKind kind = meta::PrimitiveKind::KIND; \
    };
ORMEL_PRIMITIVE(bool, Boolean, false)
ORMEL_PRIMITIVE(signed char, Integer8, true)
ORMEL_PRIMITIVE(short, Integer16, true)
ORMEL_PRIMITIVE(int, Integer, true)
ORMEL_PRIMITIVE(long, Integer64, true)
ORMEL_PRIMITIVE(unsigned char, UInteger8, true)
ORMEL_PRIMITIVE(unsigned short, UInteger16, true)
ORMEL_PRIMITIVE(unsigned int, UnlimitedNatural, true)
ORMEL_PRIMITIVE(unsigned long, UInteger64, true)
ORMEL_PRIMITIVE(double, Real, false)
ORMEL_PRIMITIVE(std::u16string, String, false)
#undef ORMEL_PRIMITIVE

template <class T>
inline constexpr bool isPrimitive_v = PrimitiveTraits<T>::isPrimitive;
template <class T>
inline constexpr bool isInteger_v = PrimitiveTraits<T>::isInteger;
template <class T>
inline constexpr bool isElementHandle_v = std::is_base_of_v<ModelElement, T>;

template <class T>
struct IsVector : std::false_type {};
template <class T>
struct IsVector<std::vector<T>> : std::true_type {
    using Element = T;
};

// The primitive type object of a kind, without going through StandardTypes.
meta::TypeImpl const* primitiveTypeImpl(meta::PrimitiveKind kind) noexcept;

template <class T>
meta::TypeImpl const* standardTypeOf() noexcept {
    return primitiveTypeImpl(PrimitiveTraits<T>::kind);
}

}  // namespace ormel::detail
