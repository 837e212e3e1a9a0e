#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

#include "ormel/ModelElement.hpp"
#include "target/Data.hpp"
#include "varnock/query/Condition.hpp"
#include "varnock/values/Variant.hpp"

namespace varnock::repository::query {

namespace detail {

// Elements compare as target data: the property's item is asked about the given one. A null
// item equals only a null item. An item that is not target data (an element of another model
// class) has no data equality and equals only itself.
inline bool sameItem(ormel::ModelElement const& property, ormel::ModelElement const& given) {
    if (!property || !given) {
        return !property && !given;
    }
    auto const* data = property.implIf<target::Data::Impl>();
    if (data == nullptr || given.implIf<target::Data::Impl>() == nullptr) {
        return property == given;
    }
    return data->equalTo(target::Data(given));
}

template <class T>
bool sameItem(T const& property, T const& given) {
    return property == given;
}

// The property's values equal the given ones, item by item in order; null never matches.
template <class T>
bool sameList(std::vector<T> const* property, std::vector<T> const& given) {
    if (property == nullptr || property->size() != given.size()) {
        return false;
    }
    for (std::size_t i = 0; i < given.size(); ++i) {
        if (!sameItem((*property)[i], given[i])) {
            return false;
        }
    }
    return true;
}

// std::vector<bool> hands out proxies, so its items are compared as bool.
inline bool sameList(std::vector<bool> const* property, std::vector<bool> const& given) {
    return property != nullptr && *property == given;
}

}  // namespace detail

// Accepts exactly the given values in the given order (a copy of them is kept): integers of the
// same width by value, reals as IEEE numbers (NaN matches nothing, 0.0 matches -0.0), texts code
// unit by code unit, elements by target data equality. Null does not match.
template <class T>
requires utilities::types::isElementType<T> PointerCondition<std::vector<T>> Is(
    std::vector<T> const& values) {
    return PointerCondition<std::vector<T>>(
        [values](std::vector<T>* property) { return detail::sameList(property, values); });
}

// Accepts everything Is rejects over the same values, null included.
template <class T>
requires utilities::types::isElementType<T> PointerCondition<std::vector<T>> IsNot(
    std::vector<T> const& values) {
    return PointerCondition<std::vector<T>>(
        [values](std::vector<T>* property) { return !detail::sameList(property, values); });
}

}  // namespace varnock::repository::query
