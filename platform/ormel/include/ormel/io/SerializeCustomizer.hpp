#pragma once

#include <vector>

#include "ormel/ModelElement.hpp"
#include "ormel/meta/Class.hpp"
#include "ormel/meta/Property.hpp"

namespace ormel::io {

// Options of the XML writer.
class SerializeCustomizer {
public:
    SerializeCustomizer() = default;

    // Makes property, a single-valued String property, the identity of the
    // elements of forClass (empty: the property's own class), and with
    // includeSubclasses of their subclasses as well. The identity is written
    // on each such element and names it wherever it is referred to. The first
    // registration that fits an element wins. Raises an internal
    // invalid_argument for an empty or unfit property.
    void registerIdProperty(meta::Property const& property, bool includeSubclasses,
                            meta::Class const& forClass);
    // Whether every element also carries its element identifier, and
    // references to elements without identity use it. On by default.
    void useElementIdentifiers(bool use) noexcept { elementIdentifiers_ = use; }
    // Line breaks and indentation between the tags; off by default. Values
    // are unaffected.
    void useIndentation(bool use) noexcept { indentation_ = use; }

    bool usesElementIdentifiers() const noexcept { return elementIdentifiers_; }
    bool usesIndentation() const noexcept { return indentation_; }
    // The identity property of elements of cls, or empty.
    meta::Property findIdProperty(meta::ClassImpl const& cls) const noexcept;

private:
    struct IdProperty {
        meta::Property property;
        meta::Class forClass;
        bool includeSubclasses;
    };
    std::vector<IdProperty> idProperties_;
    bool elementIdentifiers_ = true;
    bool indentation_ = false;
};

}  // namespace ormel::io
