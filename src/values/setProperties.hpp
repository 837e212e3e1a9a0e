#pragma once

#include <string>
#include <variant>
#include <vector>

#include "ormel/ModelElement.hpp"
#include "ormel/meta/Class.hpp"
#include "target/Data.hpp"
#include "varnock/values/Variant.hpp"

namespace varnock::repository::internal {

// Writes one list into the property propertyName of object: a many-valued property takes the whole
// list as its content (a unique sequence keeps the first occurrence of each value), a single-valued
// one its first item, or its empty value for an empty list. Values of the wrong kind raise the
// framework's CannotCastIncompatibleTypes; the empty alternative raises the internal error.
struct SetPropertyVisitor {
    target::Data object;
    ormel::meta::Class objectClass;
    std::u16string propertyName;

    void operator()(std::monostate) const;
    void operator()(std::vector<bool> const& values) const;
    void operator()(std::vector<signed char> const& values) const;
    void operator()(std::vector<short> const& values) const;
    void operator()(std::vector<int> const& values) const;
    void operator()(std::vector<long> const& values) const;
    void operator()(std::vector<unsigned char> const& values) const;
    void operator()(std::vector<unsigned short> const& values) const;
    void operator()(std::vector<unsigned int> const& values) const;
    void operator()(std::vector<unsigned long> const& values) const;
    void operator()(std::vector<double> const& values) const;
    void operator()(std::vector<std::u16string> const& values) const;
    void operator()(std::vector<ormel::ModelElement> const& values) const;
};

// Writes every pair of properties into object, in the map's order. The first pair that cannot be
// written raises; the pairs before it stay written. Used as setProperties{}(object, properties).
struct setProperties {
    void operator()(target::Data& object, utilities::types::PropertyMap const& properties) const;
};

}  // namespace varnock::repository::internal
