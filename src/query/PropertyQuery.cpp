/*
 * Turns a map of property names and wanted values into one ElementQuery. makePropertyQuery starts
 * with a query for the class alone; std::visit then picks the visitor overload for the type each
 * value holds, and the resulting condition is joined on with &. An object must therefore meet
 * every condition.
 */
#include "varnock/query/PropertyQuery.hpp"

#include "target/Object.hpp"
#include "values/VariantTypeVisitor.hpp"
#include "varnock/query/CaseInsensitiveIs.hpp"
#include "varnock/query/Is.hpp"
#include "varnock/query/Query.hpp"

namespace varnock::repository::internal {

namespace {

using ObjectQuery = query::Query<target::Object>;

template <class T>
query::ElementQuery primitiveCondition(std::u16string const& name, std::vector<T> const& values) {
    return query::ElementQuery(
        ObjectQuery::WherePrimitiveSequence<std::u16string, T>(name, query::Is<T>(values)));
}

}  // namespace

// An empty variant holds nothing to compare with, so it is an error and not a condition that
// matches everything.
query::ElementQuery PropertyQueryVisitor::operator()(std::monostate) const {
    utilities::types::detail::raiseEmptyVariant();
}

// Stamps out one overload per numeric element type, so that std::visit finds an exact match for
// each of them.
#define VARNOCK_PRIMITIVE_CASE(T)                                                              \
    query::ElementQuery PropertyQueryVisitor::operator()(std::vector<T> const& values) const { \
        return primitiveCondition<T>(propertyName, values);                                    \
    }
VARNOCK_FOR_EACH_NUMERIC_ELEMENT(VARNOCK_PRIMITIVE_CASE)
#undef VARNOCK_PRIMITIVE_CASE

query::ElementQuery PropertyQueryVisitor::operator()(
    std::vector<std::u16string> const& values) const {
    // Case matters for text only; the numeric and reference overloads do not look at this flag.
    if (caseSensitive) {
        return query::ElementQuery(
            ObjectQuery::Where<std::u16string>(propertyName, query::Is<std::u16string>(values)));
    }
    return query::ElementQuery(
        ObjectQuery::Where<std::u16string>(propertyName, query::CaseInsensitiveIs(values)));
}

query::ElementQuery PropertyQueryVisitor::operator()(
    std::vector<ormel::ModelElement> const& values) const {
    return query::ElementQuery(
        ObjectQuery::WhereCollection<std::u16string, ormel::ReferenceCollection,
                                     ormel::ModelElement>(propertyName,
                                                          query::Is<ormel::ModelElement>(values)));
}

query::ElementQuery makePropertyQuery::operator()(
    ormel::meta::Class const& cls, utilities::types::PropertyMap const& properties) const {
    // The default query accepts every element, so with an empty map only the class test remains.
    query::ElementQuery result;
    result.setQueryClass(cls);
    for (auto const& [name, value] : properties) {
        // result must stay on the left: & keeps the left operand's class, which is how cls
        // survives each step.
        result = result & std::visit(PropertyQueryVisitor{caseSensitive, name}, value);
    }
    return result;
}

}  // namespace varnock::repository::internal
