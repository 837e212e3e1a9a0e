#pragma once

#include <type_traits>
#include <utility>

#include "ormel/ModelElement.hpp"
#include "ormel/meta/Class.hpp"
#include "varnock/Api.hpp"
#include "varnock/query/Query.hpp"

namespace varnock::repository::query {

// A meta class plus a predicate over model elements: an element is accepted when its class
// conforms to the query class and the predicate accepts it. Joined queries keep the left
// operand's class. A value type whose copies and joins share the predicates, so copying or joining
// costs the same however many joins a query holds; evaluation changes nothing, so one query may
// be evaluated from several threads while nobody changes it.
class VARNOCK_REPOSITORY_API ElementQuery {
public:
    // Every element.
    ElementQuery();
    ElementQuery(ormel::meta::Class queryClass, Query<ormel::ModelElement> query);

    // The query over T::metaClass() whose predicate views each element as a T.
    template <class T>
    ElementQuery(Query<T> query) : ElementQuery(T::metaClass(), makeQueryGeneral(query)) {}

    ElementQuery(ElementQuery const&) = default;
    ElementQuery& operator=(ElementQuery const&) = default;
    ~ElementQuery() = default;

    void setQueryClass(ormel::meta::Class queryClass);

    // False without calling the predicate when the element's class does not conform.
    bool invoke(ormel::ModelElement element) const;

    ElementQuery operator&(ElementQuery const& other) const;
    ElementQuery operator|(ElementQuery const& other) const;

    // A predicate over elements that asks query about a T handle of the same element. There is no
    // class test here: invoke has made it.
    template <class T>
    static Query<ormel::ModelElement> makeQueryGeneral(Query<T> const& query) {
        if constexpr (std::is_same_v<T, ormel::ModelElement>) {
            return query;
        } else {
            return Query<ormel::ModelElement>(
                [query](ormel::ModelElement element) { return query(T(element)); });
        }
    }

private:
    ormel::meta::Class queryClass;
    Query<ormel::ModelElement> query;
};

}  // namespace varnock::repository::query
