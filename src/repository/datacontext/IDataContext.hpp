#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ormel/meta/Class.hpp"
#include "repository/IMultiContextRepository.hpp"
#include "repository/any_of_base.hpp"
#include "repository/results/AddResult.hpp"
#include "repository/results/RemoveResult.hpp"
#include "target/Object.hpp"
#include "varnock/repository/AddOptions.hpp"
#include "varnock/repository/DataSource.hpp"

namespace varnock::repository::subscribe {
class IListener;
class ISubscription;
}  // namespace varnock::repository::subscribe

namespace varnock::repository::datacontext {

// One data layer of the repository: the store of the target objects of one data source.
class IDataContext {
public:
    // True for a layer that refuses changes.
    virtual bool isReadOnly() const = 0;
    // Tells the layer its key; called when the layer is registered, before any other use.
    virtual void setDataSource(DataSource const& source) = 0;
    // The layer's top-level objects.
    virtual std::vector<target::Object> getObjects() const = 0;
    // Calls visitor with objects of the layer until it returns false.
    virtual void forEach(std::function<bool(target::Object const&)> const& visitor) const = 0;
    // The object lives in this layer; it must not be empty.
    virtual bool contains(target::Object const& object) const = 0;
    // Copies the object graphs into the layer; one result per target object met.
    virtual std::vector<utilities::any_of_base<internal::AddResult>> add(
        std::vector<target::Object> const& objects,
        internal::IMultiContextRepository const& repository, AddOptions options) = 0;
    // Removes those of the objects that live in the layer.
    virtual std::vector<internal::RemoveResult> remove(
        std::vector<target::Object> const& objects) = 0;
    // Brings the layer back to its persisted or initial content.
    virtual void restore(internal::IMultiContextRepository const& repository) = 0;
    // Runs change as one change of the layer.
    virtual void edit(std::function<void()> const& change) = 0;
    // Every reference in the layer to an object equal to oldObject now refers to newObject.
    virtual void updateObjectReferences(target::Object const& oldObject,
                                        target::Object const& newObject) = 0;
    // The layer may be used from several threads at once.
    virtual bool isThreadSafe() const = 0;
    // The object of that class and identifier, aliases included, or an empty handle.
    virtual target::Object getTargetObject(ormel::meta::Class const& cls,
                                           std::u16string const& id) const = 0;
    // Calls use with the object getTargetObject answers (maybe an empty handle) while the layer
    // cannot change, so that use may read the object and everything it refers to. A layer that
    // takes no lock of its own has nothing more to hold.
    virtual void withTargetObject(ormel::meta::Class const& cls, std::u16string const& id,
                                  std::function<void(target::Object const&)> const& use) const {
        use(getTargetObject(cls, id));
    }
    // The innermost context, the one that holds the model.
    virtual IDataContext* getInnerContext() = 0;
    // Registers listener for the later adds and removes of the layer, for as long as the caller
    // keeps the subscription.
    virtual std::shared_ptr<subscribe::ISubscription> subscribe(
        std::shared_ptr<subscribe::IListener> const& listener) = 0;
    virtual ~IDataContext() = default;
};

}  // namespace varnock::repository::datacontext
