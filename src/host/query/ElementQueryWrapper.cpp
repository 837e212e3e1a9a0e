/*
 * Joins two host queries into a new host object, using the query type's own & and | operators.
 */
#include "host/query/ElementQueryWrapper.hpp"

#include <utility>

namespace varnock::repository::internal::kx {

namespace {

using kelvo::factory::impl::validateSelfPointer;

}  // namespace

ElementQueryWrapper::~ElementQueryWrapper() = default;

IElementQueryWrapper* ElementQueryWrapper::makeAnd(IElementQueryWrapper* other) {
    // Must come before the next line, which calls through other and dereferences the query it
    // returns.
    validateSelfPointer(other);
    auto combined = std::make_shared<query::ElementQuery>(*query & *other->getElementQuery());
    return new ElementQueryWrapper(combined);
}

IElementQueryWrapper* ElementQueryWrapper::makeOr(IElementQueryWrapper* other) {
    validateSelfPointer(other);
    auto combined = std::make_shared<query::ElementQuery>(*query | *other->getElementQuery());
    return new ElementQueryWrapper(combined);
}

}  // namespace varnock::repository::internal::kx
