#pragma once

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

namespace varnock::repository::query {

// A predicate over one pointer-typed argument, joinable with & and |.
template <class P>
class Condition {
    static_assert(std::is_pointer_v<P>, "a condition tests a pointer to a property value");

public:
    using Predicate = std::function<bool(P)>;

    Condition() = default;

    template <class F>
    requires(!std::is_base_of_v<Condition, std::remove_cvref_t<F>> &&
             std::is_invocable_r_v<bool, F&, P>) Condition(F predicate)
        : predicate_(std::move(predicate)) {}

    bool operator()(P value) const { return predicate_(value); }

    // Left first; the right predicate runs only when the left one does not decide.
    Condition operator&(Condition const& right) const {
        return Condition(
            [l = predicate_, r = right.predicate_](P value) { return l(value) && r(value); });
    }

    Condition operator|(Condition const& right) const {
        return Condition(
            [l = predicate_, r = right.predicate_](P value) { return l(value) || r(value); });
    }

private:
    Predicate predicate_;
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
