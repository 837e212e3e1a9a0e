#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "ormel/ModelElement.hpp"
#include "ormel/Value.hpp"
#include "ormel/meta/Property.hpp"
#include "ormel/meta/Type.hpp"

namespace ormel::meta {

// What ClassImpl::addProperty needs to declare a property.
struct PropertyDefinition {
    std::u16string name;
    // A primitive type, an enumeration or a class.
    Type type;
    std::uint32_t lower = 0;
    // Greater than 1 makes the property many-valued; `unbounded` for no bound.
    std::uint32_t upper = 1;
    bool isComposite = false;
    bool isHidden = false;
    // Derived properties are computed by getter and are read-only. Without a
    // getter, a derived property whose opposite is composite reads the
    // container; any other reads its empty value.
    bool isDerived = false;
    bool isReadOnly = false;
    bool isSettable = true;
    bool isUnique = false;
    bool isOrdered = true;
    // Set by the base initializer; a kind-0 value for none.
    Value defaultValue;
    std::function<Value(ModelElementImpl const& owner)> getter;

    // A single-valued stored property, with its default when given one.
    static PropertyDefinition single(std::u16string name, Type type, Value defaultValue = {}) {
        PropertyDefinition definition;
        definition.name = std::move(name);
        definition.type = std::move(type);
        definition.defaultValue = std::move(defaultValue);
        return definition;
    }

    // A many-valued stored property without bound.
    static PropertyDefinition many(std::u16string name, Type type, bool unique = false,
                                   bool ordered = true) {
        PropertyDefinition definition = single(std::move(name), std::move(type));
        definition.upper = unbounded;
        definition.isUnique = unique;
        definition.isOrdered = ordered;
        return definition;
    }
};

}  // namespace ormel::meta
