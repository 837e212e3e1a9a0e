/*
 * Builds predicates over model elements and runs them by reading one named property per test. A
 * factory such as Where captures the property name and a condition in a lambda, which becomes a
 * leaf of a shared predicate tree; & and | add nodes above existing leaves. When a query is
 * called, the tree is walked and each leaf it reaches reads the property through reflection,
 * checks the stored type, copies the value into a local and passes the condition a pointer to it.
 * A type mismatch reaches the condition as null, so the condition decides what it means: Is
 * rejects null, IsNot accepts it.
 */
#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "bq/i18n/String.hpp"
#include "ormel/AbstractPrimitiveCollection.hpp"
#include "ormel/ModelElement.hpp"
#include "ormel/PrimitiveCollection.hpp"
#include "ormel/ReferenceCollection.hpp"
#include "ormel/Value.hpp"
#include "ormel/internal/isEnumType.hpp"
#include "ormel/meta/Class.hpp"
#include "ormel/meta/Property.hpp"
#include "varnock/query/Condition.hpp"
#include "varnock/query/PredicateTree.hpp"
#include "varnock/values/StandardTypes.hpp"
#include "varnock/values/Variant.hpp"

namespace varnock::repository::query {

// A predicate over handles of one model type T, joinable with & and |. Copies and joins share
// the predicate and what it captured, which must therefore not change when it is called.
template <class T>
class Query {
public:
    using Predicate = std::function<bool(T)>;

    // Leaves the node null. Such a query can be copied and joined, but evaluation throws
    // std::bad_function_call when it reaches the null node.
    Query() = default;

    // Excluding Query itself keeps the copy of a non-const Query on the copy constructor;
    // otherwise this template would match better and wrap the query in a further leaf.
    template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Query> && std::is_invocable_r_v<bool, F&, T>)
        Query(F predicate)
        : node_(detail::makeLeaf<T>(std::move(predicate))) {}

    bool operator()(T element) const { return detail::evaluate<T>(node_.get(), element); }

    // Left first; the right predicate runs only when the left one does not decide.
    Query operator&(Query const& right) const {
        return Query(detail::join(detail::PredicateNode::Join::And, node_, right.node_));
    }

    Query operator|(Query const& right) const {
        return Query(detail::join(detail::PredicateNode::Join::Or, node_, right.node_));
    }

    // Property readers: each query reads, for the object it is asked about, the property of that
    // name anew and hands the condition its values, or null when the property holds no usable
    // value of that type.

    // V = std::vector<std::u16string>: the texts of the property (WherePrimitiveSequence).
    // V = std::u16string: one text; only a single value of the standard String type is usable.
    template <class N, class V>
    static Query Where(N name, PointerCondition<V> condition);

    // A property of primitive element type E, single- or many-valued.
    template <class N, class E>
    static Query WherePrimitiveSequence(N name, PointerCondition<std::vector<E>> condition);

    // C = ormel::AbstractPrimitiveCollection with a primitive E, or ormel::ReferenceCollection
    // with E = ormel::ModelElement.
    template <class N, class C, class E>
    static Query WhereCollection(N name, PointerCondition<std::vector<E>> condition);

private:
    // Private because evaluate casts each leaf to PredicateLeaf<T> without a check, so a tree with
    // leaves over another type must not get in.
    explicit Query(detail::PredicateNode::Pointer node) : node_(std::move(node)) {}

    detail::PredicateNode::Pointer node_;
};

namespace detail {

inline std::u16string toPropertyName(std::u16string name) {
    return name;
}
// The factories call this while the query is built, so an 8-bit name is converted once and not for
// each element tested.
inline std::u16string toPropertyName(char const* name) {
    return bq::i18n::to_ustring(name);
}

// The property is kept beside its value because the readers choose between list and single value
// by the property's isMany, not by the value.
struct PropertyRead {
    ormel::meta::Property property;
    ormel::Value value;
};

inline PropertyRead readProperty(ormel::ModelElement const& object, std::u16string const& name) {
    auto const& impl = object.getImpl();
    auto property = impl.getMetaClassImpl().getProperty(name);
    auto value = impl.get(property, ormel::ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS);
    return {std::move(property), std::move(value)};
}

// Types must match exactly, with no widening: an int property asked for as double gives false, and
// the condition then sees null.
template <class E>
bool isStandardSingle(ormel::Value const& value) {
    if (value.getKind() != ormel::Value::singleKind || !value.getType()) {
        return false;
    }
    if (value.getType() == utilities::types::standardType<E>()) {
        return true;
    }
    // An enumeration value has its own type rather than a standard one, so it is let through here,
    // for integer E only.
    if constexpr (utilities::types::isIntegerElementType<E>) {
        return ormel::internal::isEnumType(value.getType());
    }
    return false;
}

template <class E>
bool testPrimitive(ormel::ModelElement const& object, std::u16string const& name,
                   PointerCondition<std::vector<E>> const& condition) {
    auto const read = readProperty(object, name);
    auto const& value = read.value;
    if (read.property->isMany()) {
        if (!value.template isCompatible<ormel::AbstractPrimitiveCollection&>()) {
            return condition(nullptr);
        }
        auto const* collection = value.getPrimitiveCollection();
        if (collection == nullptr) {
            value.raiseIncompatible();
        }
        // The cast succeeds only for a collection that stores E itself; items are never converted
        // one by one.
        auto const* typed =
            dynamic_cast<ormel::PrimitiveCollection<E, std::vector<E>> const*>(collection);
        if (typed == nullptr) {
            return condition(nullptr);
        }
        // The condition gets a local list, so it cannot alter the model through its pointer. An
        // empty collection arrives as an empty list, not as null, so Is over an empty list matches
        // it.
        std::vector<E> items = typed->getItems();
        return condition(&items);
    }
    if (!isStandardSingle<E>(value)) {
        return condition(nullptr);
    }
    value.template checkCompatible<E>();
    // The braces make a list of one item: the value 32 becomes {32}, where parentheses would make
    // 32 zeros for an int. Is over {32} then matches, and over {32, 32} fails on size.
    std::vector<E> items{value.template getValue<E>()};
    return condition(&items);
}

inline bool testReferences(ormel::ModelElement const& object, std::u16string const& name,
                           PointerCondition<std::vector<ormel::ModelElement>> const& condition) {
    auto const read = readProperty(object, name);
    auto const& value = read.value;
    if (read.property->isMany()) {
        if (!value.isCompatible<ormel::ReferenceCollection&>()) {
            return condition(nullptr);
        }
        auto const* collection = value.getReferenceCollection();
        if (collection == nullptr) {
            value.raiseIncompatible();
        }
        std::vector<ormel::ModelElement> items = collection->getItems();
        return condition(&items);
    }
    if (!value.isCompatible<ormel::ModelElement>()) {
        return condition(nullptr);
    }
    // A null handle would still count as one item here, which Is matches against a given null
    // item, unlike a null list.
    std::vector<ormel::ModelElement> items{value.getElement()};
    return condition(&items);
}

// Passes the text itself rather than a list of one, and goes by the value's kind and type without
// asking isMany.
inline bool testSingleText(ormel::ModelElement const& object, std::u16string const& name,
                           PointerCondition<std::u16string> const& condition) {
    auto const read = readProperty(object, name);
    auto const& value = read.value;
    if (value.getKind() != ormel::Value::singleKind ||
        value.getType() != utilities::types::standardType<std::u16string>()) {
        return condition(nullptr);
    }
    value.checkCompatible<std::u16string>();
    std::u16string text = value.getValue<std::u16string>();
    return condition(&text);
}

}  // namespace detail

template <class T>
template <class N, class C, class E>
Query<T> Query<T>::WhereCollection(N name, PointerCondition<std::vector<E>> condition) {
    // C picks the reader at compile time; whether the property is many-valued is settled only when
    // an element is tested.
    if constexpr (std::is_same_v<C, ormel::ReferenceCollection>) {
        static_assert(std::is_same_v<E, ormel::ModelElement>,
                      "a reference collection is read as model elements");
        return Query([name = detail::toPropertyName(std::move(name)),
                      condition = std::move(condition)](T object) {
            return detail::testReferences(object, name, condition);
        });
    } else {
        static_assert(std::is_same_v<C, ormel::AbstractPrimitiveCollection> &&
                          utilities::types::isPrimitiveElementType<E>,
                      "a primitive collection is read as one of the primitive element types");
        return Query([name = detail::toPropertyName(std::move(name)),
                      condition = std::move(condition)](T object) {
            return detail::testPrimitive<E>(object, name, condition);
        });
    }
}

template <class T>
template <class N, class E>
Query<T> Query<T>::WherePrimitiveSequence(N name, PointerCondition<std::vector<E>> condition) {
    // Despite the collection type named here, single-valued properties work too, since
    // testPrimitive wraps their value in a list.
    return WhereCollection<N, ormel::AbstractPrimitiveCollection, E>(std::move(name),
                                                                     std::move(condition));
}

template <class T>
template <class N, class V>
Query<T> Query<T>::Where(N name, PointerCondition<V> condition) {
    // For a single text Widget, the text form hands the condition that text, and the list form
    // hands it a list with Widget as its one item.
    if constexpr (std::is_same_v<V, std::u16string>) {
        return Query([name = detail::toPropertyName(std::move(name)),
                      condition = std::move(condition)](T object) {
            return detail::testSingleText(object, name, condition);
        });
    } else {
        static_assert(std::is_same_v<V, std::vector<std::u16string>>,
                      "Where reads texts: a list of them or one");
        return WherePrimitiveSequence<N, std::u16string>(std::move(name), std::move(condition));
    }
}

}  // namespace varnock::repository::query
