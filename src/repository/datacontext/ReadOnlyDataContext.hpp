#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "repository/datacontext/IDataContext.hpp"

namespace varnock::repository::datacontext {

namespace detail {

using ForEach = std::function<void(std::function<bool(target::Object const&)> const&)>;

// Raise the "targetrepository:Operations" refusals.
[[noreturn]] void refuseAdd();
[[noreturn]] void refuseEdit();
// Raises RemoveReadOnly for the first non-empty object that context holds; returns when it holds
// none.
void refuseRemoval(IDataContext const& context, std::vector<target::Object> const& objects);
// Raises InvalidOperation at the first reference, among the objects forEach visits, to an object
// equal to oldObject; returns when there is none.
void refuseReferenceRewrite(ForEach const& forEach, target::Object const& oldObject);

}  // namespace detail

// Lets reads, subscriptions and restores through to the wrapped layer and refuses every change
// before anything happens: adds and edits always, removes that name one of its objects, reference
// rewrites that would change one of its references.
template <class T>
class ReadOnlyDataContext : public IDataContext {
public:
    explicit ReadOnlyDataContext(std::shared_ptr<T> inner) : inner(std::move(inner)) {}

    bool isReadOnly() const override { return true; }
    void setDataSource(DataSource const& source) override { inner->setDataSource(source); }
    std::vector<target::Object> getObjects() const override { return inner->getObjects(); }
    void forEach(std::function<bool(target::Object const&)> const& visitor) const override {
        inner->forEach(visitor);
    }
    bool contains(target::Object const& object) const override { return inner->contains(object); }

    std::vector<utilities::any_of_base<internal::AddResult>> add(
        std::vector<target::Object> const& /*objects*/,
        internal::IMultiContextRepository const& /*repository*/, AddOptions /*options*/) override {
        detail::refuseAdd();
    }

    std::vector<internal::RemoveResult> remove(
        std::vector<target::Object> const& objects) override {
        detail::refuseRemoval(*this, objects);
        return {};
    }

    void restore(internal::IMultiContextRepository const& repository) override {
        inner->restore(repository);
    }

    void edit(std::function<void()> const& /*change*/) override { detail::refuseEdit(); }

    // The new object plays no part: the layer never changes.
    void updateObjectReferences(target::Object const& oldObject,
                                target::Object const& /*newObject*/) override {
        detail::refuseReferenceRewrite(
            [this](std::function<bool(target::Object const&)> const& visitor) {
                inner->forEach(visitor);
            },
            oldObject);
    }

    bool isThreadSafe() const override { return inner->isThreadSafe(); }
    target::Object getTargetObject(ormel::meta::Class const& cls,
                                   std::u16string const& id) const override {
        return inner->getTargetObject(cls, id);
    }
    void withTargetObject(ormel::meta::Class const& cls, std::u16string const& id,
                          std::function<void(target::Object const&)> const& use) const override {
        inner->withTargetObject(cls, id, use);
    }
    IDataContext* getInnerContext() override { return inner->getInnerContext(); }
    std::shared_ptr<subscribe::ISubscription> subscribe(
        std::shared_ptr<subscribe::IListener> const& listener) override {
        return inner->subscribe(listener);
    }

private:
    std::shared_ptr<T> inner;
};

}  // namespace varnock::repository::datacontext
