#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "repository/IMultiContextRepository.hpp"
#include "repository/LockHold.hpp"
#include "repository/datacontext/IDataContext.hpp"

namespace varnock::repository::datacontext {

// Makes one layer safe for several threads with a reader/writer lock of its own: reads run
// together, changes and subscribe run alone. The lock is not recursive: a thread that holds it
// for writing and asks again (a listener reading this layer, say), or holds it for reading and
// asks to write (a visitor of forEach changing the layer), gets std::system_error with
// resource_deadlock_would_occur (internal::LockHold). Changes that look objects up in every layer
// (add, restore) hand the wrapped context a copy of the caller's repository whose entry for this
// layer is the wrapped context itself, so lookups made during the change reach this layer without
// its lock and the other layers through their own wrappers.
template <class T>
class ConcurrentDataContext : public IDataContext {
public:
    explicit ConcurrentDataContext(std::shared_ptr<T> inner) : inner(std::move(inner)) {}

    // The read-only mark never changes, so it takes no lock.
    bool isReadOnly() const override { return inner->isReadOnly(); }

    void setDataSource(DataSource const& source) override {
        Hold const hold(mutex, internal::LockMode::Exclusive);
        inner->setDataSource(source);
        dataSource = source;
    }

    std::vector<target::Object> getObjects() const override {
        Hold const hold(mutex, internal::LockMode::Shared);
        return inner->getObjects();
    }

    void forEach(std::function<bool(target::Object const&)> const& visitor) const override {
        Hold const hold(mutex, internal::LockMode::Shared);
        std::function<bool(target::Object const&)> const copy = visitor;
        inner->forEach(copy);
    }

    bool contains(target::Object const& object) const override {
        Hold const hold(mutex, internal::LockMode::Shared);
        return inner->contains(object);
    }

    std::vector<utilities::any_of_base<internal::AddResult>> add(
        std::vector<target::Object> const& objects,
        internal::IMultiContextRepository const& repository, AddOptions options) override {
        Hold const hold(mutex, internal::LockMode::Exclusive);
        auto const unlocked = repository.withContextReplaced(dataSource, inner);
        return inner->add(objects, *unlocked, options);
    }

    std::vector<internal::RemoveResult> remove(
        std::vector<target::Object> const& objects) override {
        Hold const hold(mutex, internal::LockMode::Exclusive);
        return inner->remove(objects);
    }

    void restore(internal::IMultiContextRepository const& repository) override {
        Hold const hold(mutex, internal::LockMode::Exclusive);
        auto const unlocked = repository.withContextReplaced(dataSource, inner);
        inner->restore(*unlocked);
    }

    void edit(std::function<void()> const& change) override {
        Hold const hold(mutex, internal::LockMode::Exclusive);
        std::function<void()> const copy = change;
        inner->edit(copy);
    }

    void updateObjectReferences(target::Object const& oldObject,
                                target::Object const& newObject) override {
        Hold const hold(mutex, internal::LockMode::Exclusive);
        inner->updateObjectReferences(oldObject, newObject);
    }

    bool isThreadSafe() const override { return true; }

    target::Object getTargetObject(ormel::meta::Class const& cls,
                                   std::u16string const& id) const override {
        Hold const hold(mutex, internal::LockMode::Shared);
        return inner->getTargetObject(cls, id);
    }

    void withTargetObject(ormel::meta::Class const& cls, std::u16string const& id,
                          std::function<void(target::Object const&)> const& use) const override {
        Hold const hold(mutex, internal::LockMode::Shared);
        inner->withTargetObject(cls, id, use);
    }

    IDataContext* getInnerContext() override { return inner->getInnerContext(); }

    std::shared_ptr<subscribe::ISubscription> subscribe(
        std::shared_ptr<subscribe::IListener> const& listener) override {
        Hold const hold(mutex, internal::LockMode::Exclusive);
        return inner->subscribe(listener);
    }

private:
    using Hold = internal::LockHold;

    mutable internal::ReaderWriterLock mutex;
    std::shared_ptr<T> inner;
    // No layer has key 0, so a change before setDataSource fails with "map::at".
    DataSource dataSource{};
};

}  // namespace varnock::repository::datacontext
