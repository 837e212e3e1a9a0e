#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "errors/InternalErrors.hpp"
#include "errors/Raise.hpp"
#include "ormel/ModelElement.hpp"
#include "ormel/meta/Class.hpp"
#include "target/Data.hpp"
#include "varnock/errors/TypeManagementMessages.hpp"
#include "varnock/values/Variant.hpp"

namespace varnock::utilities::types {

namespace detail {

[[noreturn]] inline void raiseEmptyVariant() {
    repository::raiseInternal<std::runtime_error>(repository::internal_errors::EmptyVariant);
}

// Whether the element's class is cls or derives from it. An empty handle has no class and so
// conforms to nothing.
inline bool conformsTo(ormel::ModelElement const& element, ormel::meta::Class const& cls) {
    return element && element.get()->getMetaClassImpl().conformsTo(cls.getImpl());
}

// A real truncated toward zero into the integer type I. NaN reads as 0 and values beyond the
// range of I as its nearest bound, so no input is undefined behaviour.
template <class I>
I truncateReal(double value) noexcept {
    if (std::isnan(value)) {
        return 0;
    }
    // Both bounds are exact powers of two (or zero), so the comparisons are exact.
    constexpr double lowest = static_cast<double>(std::numeric_limits<I>::lowest());
    constexpr double beyondMax = static_cast<double>(std::numeric_limits<I>::max() / 2 + 1) * 2.0;
    if (value <= lowest) {
        return std::numeric_limits<I>::lowest();
    }
    if (value >= beyondMax) {
        return std::numeric_limits<I>::max();
    }
    return static_cast<I>(value);
}

template <class E>
E convertReal(double value) noexcept {
    if constexpr (std::is_same_v<E, bool>) {
        return value != 0.0;
    } else {
        return truncateReal<E>(value);
    }
}

}  // namespace detail

// Reads a Variant as a T: applied with std::visit, it yields std::optional<T>. A lenient reader
// (Strict false) answers empty for a value of the wrong alternative or size; a strict one throws a
// "varnock:TypeManagement" message naming argumentName (and expectedTypeName). Every instance fails
// on std::monostate with the internal error, before any size or type test. Only the instances
// below exist.
template <class T, bool Strict>
struct VariantTypeVisitor;

// One truth value, or one real (true unless it equals 0.0; NaN gives true).
template <>
struct VariantTypeVisitor<bool, false> {
    std::u16string argumentName;
    std::u16string expectedTypeName;

    std::optional<bool> operator()(std::monostate) const { detail::raiseEmptyVariant(); }
    std::optional<bool> operator()(std::vector<bool> const& values) const {
        if (values.size() != 1) {
            return std::nullopt;
        }
        return values.front();
    }
    std::optional<bool> operator()(std::vector<double> const& values) const {
        if (values.size() != 1) {
            return std::nullopt;
        }
        return castNumericAndProcessOutput<double>(values);
    }
    template <class A>
    std::optional<bool> operator()(std::vector<A> const&) const {
        return std::nullopt;
    }

    template <class N>
    std::optional<bool> castNumericAndProcessOutput(std::vector<N> const& values) const {
        std::vector<bool> converted;
        converted.reserve(values.size());
        for (N value : values) {
            converted.push_back(detail::convertReal<bool>(value));
        }
        return converted.front();
    }
};

// One text.
template <>
struct VariantTypeVisitor<std::u16string, false> {
    std::u16string argumentName;
    std::u16string expectedTypeName;

    std::optional<std::u16string> operator()(std::monostate) const { detail::raiseEmptyVariant(); }
    std::optional<std::u16string> operator()(std::vector<std::u16string> const& values) const {
        if (values.size() != 1) {
            return std::nullopt;
        }
        return values.front();
    }
    template <class A>
    std::optional<std::u16string> operator()(std::vector<A> const&) const {
        return std::nullopt;
    }
};

// One element whose class conforms to target::Data, as a handle sharing that element.
template <>
struct VariantTypeVisitor<target::Data, false> {
    std::u16string argumentName;
    std::u16string expectedTypeName;

    std::optional<target::Data> operator()(std::monostate) const { detail::raiseEmptyVariant(); }
    std::optional<target::Data> operator()(std::vector<ormel::ModelElement> const& values) const {
        return processOutput(values);
    }
    template <class A>
    std::optional<target::Data> operator()(std::vector<A> const&) const {
        return std::nullopt;
    }

    std::optional<target::Data> processOutput(
        std::vector<ormel::ModelElement> const& values) const {
        auto const cls = target::Data::metaClass();
        bool const allConform = std::all_of(values.begin(), values.end(), [&](auto const& e) {
            return detail::conformsTo(e, cls);
        });
        if (!allConform || values.size() != 1) {
            return std::nullopt;
        }
        return target::Data(values.front());
    }
};

// Exactly one text; InvalidEmpty for no element of any alternative, InvalidType otherwise.
template <>
struct VariantTypeVisitor<std::u16string, true> {
    std::u16string argumentName;
    std::u16string expectedTypeName;

    std::optional<std::u16string> operator()(std::monostate) const { detail::raiseEmptyVariant(); }
    template <class A>
    std::optional<std::u16string> operator()(std::vector<A> const& values) const {
        processDimensions(values.size());
        if constexpr (std::is_same_v<A, std::u16string>) {
            return values.front();
        } else {
            invalidType();
        }
    }

    void processDimensions(unsigned long&& size) const {
        if (size > 1) {
            invalidType();
        }
        if (size == 0) {
            repository::raise<TypeManagement::InvalidEmpty>(argumentName);
        }
    }

    [[noreturn]] void invalidType() const {
        repository::raise<TypeManagement::InvalidType>(argumentName, expectedTypeName);
    }
};

// A whole list of element type E, of any length. Reals also convert to truth values and to each
// integer type; elements must conform to ormel::ModelElement. Anything else is
// InvalidTypeCollection.
template <class E>
requires isElementType<E>
struct VariantTypeVisitor<std::vector<E>, true> {
    std::u16string argumentName;
    std::u16string expectedTypeName;

    using Result = std::optional<std::vector<E>>;

    Result operator()(std::monostate) const { detail::raiseEmptyVariant(); }
    template <class A>
    Result operator()(std::vector<A> const& values) const {
        if constexpr (std::is_same_v<A, E> && std::is_same_v<E, ormel::ModelElement>) {
            return processOutput(values);
        } else if constexpr (std::is_same_v<A, E>) {
            return values;
        } else if constexpr (std::is_same_v<A, double> &&
                             (std::is_same_v<E, bool> || isIntegerElementType<E>)) {
            return castNumericAndProcessOutput<double>(values);
        } else {
            invalidType();
        }
    }

    template <class N>
    Result castNumericAndProcessOutput(std::vector<N> const& values) const {
        std::vector<E> converted;
        converted.reserve(values.size());
        for (N value : values) {
            converted.push_back(detail::convertReal<E>(value));
        }
        return converted;
    }

    Result processOutput(std::vector<ormel::ModelElement> const& values)
        const requires std::is_same_v<E, ormel::ModelElement> {
        auto const cls = ormel::ModelElement::metaClass();
        for (auto const& element : values) {
            if (!detail::conformsTo(element, cls)) {
                invalidType();
            }
        }
        return values;
    }

    [[noreturn]] void invalidType() const {
        repository::raise<TypeManagement::InvalidTypeCollection>(argumentName, expectedTypeName);
    }
};

}  // namespace varnock::utilities::types
