#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ormel/Model.hpp"
#include "ormel/Transaction.hpp"
#include "repository/datacontext/IDataContext.hpp"
#include "repository/datacontext/IdentifierIndex.hpp"
#include "repository/strategies/AddToTargetRepositoryStrategy.hpp"

namespace varnock::repository::subscribe {
class ISubscriber;
}

namespace varnock::repository::datacontext {

// The layer that really holds objects, in one model. The model stays frozen between changes;
// every change thaws it and runs in one transaction through a Writer, so a failure before the
// commit leaves the layer as it was. After a committed add or remove the subscribers are told.
// Not safe for concurrent use: the repository keeps it inside a concurrent wrapper.
class MemoryDataContext : public IDataContext {
public:
    class Writer;
    class DataManager;

    using FrozenModel = std::pair<ormel::Model, std::shared_ptr<ormel::Model::Freezer>>;

    // No constructor runs the initializer: a new context holds what its model holds until its
    // first restore. A model given without freezer is frozen here.
    MemoryDataContext(FrozenModel frozenModel, std::function<void(ormel::Model)> initializer);
    explicit MemoryDataContext(FrozenModel frozenModel);
    ~MemoryDataContext() override;

    bool isReadOnly() const override;
    void setDataSource(DataSource const& source) override;
    std::vector<target::Object> getObjects() const override;
    // Every element of the model, nested ones included, in the order of the model's table.
    void forEach(std::function<bool(target::Object const&)> const& visitor) const override;
    bool contains(target::Object const& object) const override;
    std::vector<utilities::any_of_base<internal::AddResult>> add(
        std::vector<target::Object> const& objects,
        internal::IMultiContextRepository const& repository, AddOptions options) override;
    std::vector<internal::RemoveResult> remove(std::vector<target::Object> const& objects) override;
    // Empties the model and runs the initializer; nobody is told.
    void restore(internal::IMultiContextRepository const& repository) override;
    void edit(std::function<void()> const& change) override;
    void updateObjectReferences(target::Object const& oldObject,
                                target::Object const& newObject) override;
    bool isThreadSafe() const override;
    // Identifiers compare normalised and case-insensitive; an alias of exactly target::Alias
    // answers for the object it stands for when that object is of exactly cls. The first match in
    // the order of the model's table answers; the layer's index finds it in constant time.
    target::Object getTargetObject(ormel::meta::Class const& cls,
                                   std::u16string const& id) const override;
    IDataContext* getInnerContext() override;
    std::shared_ptr<subscribe::ISubscription> subscribe(
        std::shared_ptr<subscribe::IListener> const& listener) override;

    // Opens the one change this context may have open; raises InvalidOperation while another is.
    std::unique_ptr<Writer> createWriter();

private:
    // A subscriber and the subscription it was made for. Delivery holds the subscription while it
    // fetches the listener, so a release on another thread cannot end it halfway.
    struct Subscribed {
        std::shared_ptr<subscribe::ISubscriber> subscriber;
        std::weak_ptr<subscribe::ISubscription> subscription;
    };

    // Tells the listener of every live subscriber, in order of subscription.
    template <class Notify>
    void notify(Notify const& notifyListener) const;

    DataSource getSource() const;

    ormel::Model model;
    std::shared_ptr<ormel::Model::Freezer> freezer;
    std::unique_ptr<IdentifierIndex> index;
    std::optional<DataSource> dataSource;
    std::function<void(ormel::Model)> initializer;
    std::vector<Subscribed> subscribers;
};

// One open change of a memory context: the model thawed and one transaction begun. Destroyed or
// released without a commit, the transaction rolls back.
class MemoryDataContext::Writer {
public:
    Writer(ormel::Model model, std::shared_ptr<ormel::Model::Freezer> freezer);
    ~Writer();
    Writer(Writer const&) = delete;
    Writer& operator=(Writer const&) = delete;

    // Raises WriterCancelled once released, RepositoryEditNotApplied when the model does not
    // apply the transaction; then releases.
    void commit();
    // Ends the change: the transaction goes (rolled back unless committed), then the model is
    // frozen again. Only the first call acts.
    void release();

private:
    ormel::Model model;
    std::shared_ptr<ormel::Model::Freezer> freezer;
    std::unique_ptr<ormel::Transaction> transaction;
    std::unique_ptr<ormel::Model::Thawer> thawer;
};

// The repository-side questions of the add strategy, answered through the repository handed to
// one add.
class MemoryDataContext::DataManager
    : public internal::AddToTargetRepositoryStrategy::IDataManager {
public:
    DataManager(MemoryDataContext& context, internal::IMultiContextRepository const& repository);

    // The repository's lookup over all layers, aliases included.
    target::Object getTargetObject(ormel::meta::Class const& cls,
                                   std::u16string const& id) override;
    // Only to a lower, writable layer from a writable one.
    bool shouldPromote(target::Object const& existing, DataSource const& targetSource,
                       DataSource& existingSource) override;
    ~DataManager() override;

private:
    MemoryDataContext& context;
    internal::IMultiContextRepository const& repository;
};

}  // namespace varnock::repository::datacontext
