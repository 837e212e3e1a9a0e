#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <utility>
#include <vector>

#include "repository/IMultiContextRepository.hpp"
#include "repository/datacontext/IDataContext.hpp"

namespace varnock::repository::datacontext {

// Makes one layer safe for several threads with a reader/writer lock of its own: reads run
// together, changes and subscribe run alone. The lock is not recursive: a thread that holds it
// for writing and asks again (a listener reading this layer, say) gets std::system_error with
// resource_deadlock_would_occur. Changes that look objects up in every layer (add, restore) hand
// the wrapped context a copy of the caller's repository whose entry for this layer is the wrapped
// context itself, so lookups made during the change reach this layer without its lock and the
// other layers through their own wrappers.
template <class T>
class ConcurrentDataContext : public IDataContext {
public:
    explicit ConcurrentDataContext(std::shared_ptr<T> inner) : inner(std::move(inner)) {}

    // The read-only mark never changes, so it takes no lock.
    bool isReadOnly() const override { return inner->isReadOnly(); }

    void setDataSource(DataSource const& source) override {
        std::unique_lock lock(mutex);
        inner->setDataSource(source);
        dataSource = source;
    }

    std::vector<target::Object> getObjects() const override {
        std::shared_lock lock(mutex);
        return inner->getObjects();
    }

    void forEach(std::function<bool(target::Object const&)> const& visitor) const override {
        std::shared_lock lock(mutex);
        std::function<bool(target::Object const&)> const copy = visitor;
        inner->forEach(copy);
    }

    bool contains(target::Object const& object) const override {
        std::shared_lock lock(mutex);
        return inner->contains(object);
    }

    std::vector<utilities::any_of_base<internal::AddResult>> add(
        std::vector<target::Object> const& objects,
        internal::IMultiContextRepository const& repository, AddOptions options) override {
        std::unique_lock lock(mutex);
        auto const unlocked = repository.withContextReplaced(dataSource, inner);
        return inner->add(objects, *unlocked, options);
    }

    std::vector<internal::RemoveResult> remove(
        std::vector<target::Object> const& objects) override {
        std::unique_lock lock(mutex);
        return inner->remove(objects);
    }

    void restore(internal::IMultiContextRepository const& repository) override {
        std::unique_lock lock(mutex);
        auto const unlocked = repository.withContextReplaced(dataSource, inner);
        inner->restore(*unlocked);
    }

    void edit(std::function<void()> const& change) override {
        std::unique_lock lock(mutex);
        std::function<void()> const copy = change;
        inner->edit(copy);
    }

    void updateObjectReferences(target::Object const& oldObject,
                                target::Object const& newObject) override {
        std::unique_lock lock(mutex);
        inner->updateObjectReferences(oldObject, newObject);
    }

    bool isThreadSafe() const override { return true; }

    target::Object getTargetObject(ormel::meta::Class const& cls,
                                   std::u16string const& id) const override {
        std::shared_lock lock(mutex);
        return inner->getTargetObject(cls, id);
    }

    IDataContext* getInnerContext() override { return inner->getInnerContext(); }

    std::shared_ptr<subscribe::ISubscription> subscribe(
        std::shared_ptr<subscribe::IListener> const& listener) override {
        std::unique_lock lock(mutex);
        return inner->subscribe(listener);
    }

private:
    // std::shared_mutex reports a thread that asks again while it writes as a resource deadlock
    // instead of hanging.
    mutable std::shared_mutex mutex;
    std::shared_ptr<T> inner;
    // No layer has key 0, so a change before setDataSource fails with "map::at".
    DataSource dataSource{};
};

}  // namespace varnock::repository::datacontext
