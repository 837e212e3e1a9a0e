#pragma once

#include <memory>

#include "kelvo/factory/Wrappable.hpp"
#include "varnock/query/Condition.hpp"
#include "varnock/utilities/kx/ClassMembers.hpp"
#include "varnock/utilities/types/Variant.hpp"

namespace varnock::repository::internal::kx {

using PropertyCondition = query::PointerCondition<utilities::types::Variant>;

// The native side of a host Condition object: a condition over a property value and the value it
// was made from. "and" and "or" make a new object with the left operand's value and change
// neither operand; the new condition shares the operands' conditions, which never change once
// made, so it costs the same however long the operands are, and outlives both objects.
class IConditionWrapper : public kelvo::factory::full::Wrappable {
public:
    // Shared, not copies.
    virtual std::shared_ptr<PropertyCondition const> getCondition() const = 0;
    virtual std::shared_ptr<utilities::types::Variant> getValue() const = 0;
    virtual IConditionWrapper* makeAnd(IConditionWrapper* other) = 0;
    virtual IConditionWrapper* makeOr(IConditionWrapper* other) = 0;
};

class ConditionWrapper : public IConditionWrapper {
public:
    ConditionWrapper(std::shared_ptr<PropertyCondition const> const& condition,
                     std::shared_ptr<utilities::types::Variant> const& value)
        : condition(condition), value(value) {}
    ~ConditionWrapper() override;

    std::shared_ptr<PropertyCondition const> getCondition() const override { return condition; }
    std::shared_ptr<utilities::types::Variant> getValue() const override { return value; }
    // An operand that holds no condition object is refused like an invalid self.
    IConditionWrapper* makeAnd(IConditionWrapper* other) override;
    IConditionWrapper* makeOr(IConditionWrapper* other) override;

private:
    std::shared_ptr<PropertyCondition const> condition;
    std::shared_ptr<utilities::types::Variant> value;
};

}  // namespace varnock::repository::internal::kx

template <>
struct kelvo::factory::HandleTraits<varnock::repository::internal::kx::IConditionWrapper> {
    static char const* className() { return "varnock.internal.repository.query.Condition"; }
};

template <>
struct varnock::utilities::kx::ClassMembers<varnock::repository::internal::kx::IConditionWrapper> {
    using W = varnock::repository::internal::kx::IConditionWrapper;
    static void define(ClassDefiner<W>& d) {
        char const* const self = kelvo::factory::HandleTraits<W>::className();
        d.method("and", &W::makeAnd, self, {self});
        d.method("or", &W::makeOr, self, {self});
    }
};
