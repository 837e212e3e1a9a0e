/*
 * Joins a class with a predicate: an element passes when its class conforms to the query's class
 * and the predicate then accepts it.
 */
#include "varnock/query/ElementQuery.hpp"

#include <utility>

namespace varnock::repository::query {

ElementQuery::ElementQuery()
    : queryClass(ormel::ModelElement::metaClass()),
      query([](ormel::ModelElement const&) { return true; }) {}

ElementQuery::ElementQuery(ormel::meta::Class queryClass, Query<ormel::ModelElement> query)
    : queryClass(std::move(queryClass)), query(std::move(query)) {}

void ElementQuery::setQueryClass(ormel::meta::Class queryClass) {
    this->queryClass = std::move(queryClass);
}

bool ElementQuery::invoke(ormel::ModelElement element) const {
    // Tested first, so the predicate never runs on an element of another class.
    if (!element.getImpl().getMetaClassImpl().conformsTo(queryClass.getImpl())) {
        return false;
    }
    return query(std::move(element));
}

// The result keeps the left operand's class and drops the right one's, so the order of the
// operands matters.
ElementQuery ElementQuery::operator&(ElementQuery const& other) const {
    return ElementQuery(queryClass, query & other.query);
}

ElementQuery ElementQuery::operator|(ElementQuery const& other) const {
    return ElementQuery(queryClass, query | other.query);
}

}  // namespace varnock::repository::query
