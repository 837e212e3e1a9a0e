#pragma once

#include <memory>

#include "kelvo/factory/Wrappable.hpp"
#include "varnock/query/ElementQuery.hpp"
#include "varnock/utilities/kx/ClassMembers.hpp"

namespace varnock::repository::internal::kx {

// The native side of a host ElementQuery object. "and" and "or" make a new object and change
// neither operand; the result has the left operand's class and shares the operands' predicates,
// which never change once made, so it costs the same however long the operands are, and outlives
// both objects.
class IElementQueryWrapper : public kelvo::factory::full::Wrappable {
public:
    // The query itself, shared, not a copy.
    virtual std::shared_ptr<query::ElementQuery const> getElementQuery() const = 0;
    virtual IElementQueryWrapper* makeAnd(IElementQueryWrapper* other) = 0;
    virtual IElementQueryWrapper* makeOr(IElementQueryWrapper* other) = 0;
};

class ElementQueryWrapper : public IElementQueryWrapper {
public:
    explicit ElementQueryWrapper(std::shared_ptr<query::ElementQuery const> const& query)
        : query(query) {}
    ~ElementQueryWrapper() override;

    std::shared_ptr<query::ElementQuery const> getElementQuery() const override { return query; }
    // An operand that holds no query object is refused like an invalid self.
    IElementQueryWrapper* makeAnd(IElementQueryWrapper* other) override;
    IElementQueryWrapper* makeOr(IElementQueryWrapper* other) override;

private:
    std::shared_ptr<query::ElementQuery const> query;
};

}  // namespace varnock::repository::internal::kx

template <>
struct kelvo::factory::HandleTraits<varnock::repository::internal::kx::IElementQueryWrapper> {
    static char const* className() { return "varnock.internal.repository.query.ElementQuery"; }
};

template <>
struct varnock::utilities::kx::ClassMembers<
    varnock::repository::internal::kx::IElementQueryWrapper> {
    using W = varnock::repository::internal::kx::IElementQueryWrapper;
    static void define(ClassDefiner<W>& d) {
        char const* const self = kelvo::factory::HandleTraits<W>::className();
        d.method("and", &W::makeAnd, self, {self});
        d.method("or", &W::makeOr, self, {self});
    }
};
