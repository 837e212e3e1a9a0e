#pragma once

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

#include "varnock/query/PredicateTree.hpp"

namespace varnock::repository::query {

// A predicate over one pointer-typed argument, joinable with & and |. Copies and joins share the
// predicate and what it captured, which must therefore not change when it is called.
template <class P>
class Condition {
    static_assert(std::is_pointer_v<P>, "a condition tests a pointer to a property value");

public:
    using Predicate = std::function<bool(P)>;

    Condition() = default;

    template <class F>
    requires(!std::is_base_of_v<Condition, std::remove_cvref_t<F>> &&
             std::is_invocable_r_v<bool, F&, P>) Condition(F predicate)
        : node_(detail::makeLeaf<P>(std::move(predicate))) {}

    bool operator()(P value) const { return detail::evaluate<P>(node_.get(), value); }

    // Left first; the right predicate runs only when the left one does not decide.
    Condition operator&(Condition const& right) const {
        return Condition(detail::join(detail::PredicateNode::Join::And, node_, right.node_));
    }

    Condition operator|(Condition const& right) const {
        return Condition(detail::join(detail::PredicateNode::Join::Or, node_, right.node_));
    }

private:
    explicit Condition(detail::PredicateNode::Pointer node) : node_(std::move(node)) {}

    detail::PredicateNode::Pointer node_;
};

// A condition over a pointer to one property value of type V. Null stands for a
// property without a usable value of that type; the pointee lives for the call only.
template <class V>
class PointerCondition : public Condition<V*> {
public:
    using Condition<V*>::Condition;

    PointerCondition() = default;
    PointerCondition(Condition<V*> const& condition) : Condition<V*>(condition) {}
    PointerCondition(Condition<V*>&& condition) : Condition<V*>(std::move(condition)) {}
};

}  // namespace varnock::repository::query
