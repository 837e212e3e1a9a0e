/*
 * Combines two host conditions into a newly allocated one that the caller owns, after checking the
 * right operand.
 */
#include "host/query/ConditionWrapper.hpp"

#include <utility>

namespace varnock::repository::internal::kx {

namespace {

using kelvo::factory::impl::validateSelfPointer;

}  // namespace

// The value goes before the condition.
ConditionWrapper::~ConditionWrapper() {
    value.reset();
    condition.reset();
}

IConditionWrapper* ConditionWrapper::makeAnd(IConditionWrapper* other) {
    // Has to come before other is dereferenced for its condition; a refused operand then leaves
    // nothing allocated.
    validateSelfPointer(other);
    auto combined = std::make_shared<PropertyCondition>(*condition & *other->getCondition());
    return new ConditionWrapper(combined, value);
}

IConditionWrapper* ConditionWrapper::makeOr(IConditionWrapper* other) {
    validateSelfPointer(other);
    auto combined = std::make_shared<PropertyCondition>(*condition | *other->getCondition());
    return new ConditionWrapper(combined, value);
}

}  // namespace varnock::repository::internal::kx
