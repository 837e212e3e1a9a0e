#pragma once

#include <string>
#include <variant>
#include <vector>

#include "ormel/ModelElement.hpp"
#include "ormel/meta/Class.hpp"
#include "varnock/query/ElementQuery.hpp"
#include "varnock/values/Variant.hpp"

namespace varnock::repository::internal {

// Makes the element query with one condition on the property propertyName: its whole value must
// be the visited list (texts compared without regard to case unless caseSensitive). The empty
// alternative raises the internal error while the query is built.
struct PropertyQueryVisitor {
    bool caseSensitive;
    std::u16string propertyName;

    query::ElementQuery operator()(std::monostate) const;
    query::ElementQuery operator()(std::vector<bool> const& values) const;
    query::ElementQuery operator()(std::vector<signed char> const& values) const;
    query::ElementQuery operator()(std::vector<short> const& values) const;
    query::ElementQuery operator()(std::vector<int> const& values) const;
    query::ElementQuery operator()(std::vector<long> const& values) const;
    query::ElementQuery operator()(std::vector<unsigned char> const& values) const;
    query::ElementQuery operator()(std::vector<unsigned short> const& values) const;
    query::ElementQuery operator()(std::vector<unsigned int> const& values) const;
    query::ElementQuery operator()(std::vector<unsigned long> const& values) const;
    query::ElementQuery operator()(std::vector<double> const& values) const;
    query::ElementQuery operator()(std::vector<std::u16string> const& values) const;
    query::ElementQuery operator()(std::vector<ormel::ModelElement> const& values) const;
};

// The query of the elements of a class whose named properties hold exactly the given values; an
// element must meet every pair, tested in the map's order. Used as
// makePropertyQuery{caseSensitive}(cls, properties).
struct makePropertyQuery {
    bool caseSensitive;

    query::ElementQuery operator()(ormel::meta::Class const& cls,
                                   utilities::types::PropertyMap const& properties) const;
};

}  // namespace varnock::repository::internal
