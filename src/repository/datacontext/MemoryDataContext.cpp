/*
 * Keeps one layer's objects in an ormel model that is thawed for changes through a Writer. Methods
 * that change the model take a Writer, do their work and commit; a Writer dropped earlier lets go
 * of its transaction uncommitted. add walks the given graphs with a strategy that asks DataManager
 * about the whole repository, and add and remove tell the listeners once the commit is through.
 * Lookups and walks read the model directly and take no lock. setDataSource has to come before add
 * and remove, which read the key.
 */
#include "repository/datacontext/MemoryDataContext.hpp"

#include <algorithm>
#include <utility>

#include "bq/i18n/String.hpp"
#include "ormel/ReferenceCollection.hpp"
#include "repository/strategies/FindReferencesStrategy.hpp"
#include "repository/subscribe/IListener.hpp"
#include "repository/subscribe/ISubscriber.hpp"
#include "repository/subscribe/SingleSubscription.hpp"
#include "repository/subscribe/Subscriber.hpp"
#include "target/Alias.hpp"
#include "varnock/errors/Exception.hpp"
#include "varnock/errors/OperationsMessages.hpp"
#include "varnock/foundation/utils/Uuid.hpp"
#include "varnock/model/foundation/TargetObjectTraversal.hpp"

namespace varnock::repository::datacontext {

namespace {

using PublicAccess = ormel::ModelElementImpl::ReflectionPrivateTag;
using model::foundation::TargetObjectTraversal;

// Identifiers match after normalisation, ignoring case.
bool sameIdentifier(std::u16string_view a, std::u16string_view b) {
    // Exact equality is tried first, which spares identical texts the normalising comparison.
    return a == b ||
           bq::i18n::detail::compare(a, b, bq::i18n::detail::normalized_case_insensitive) == 0;
}

// Points one reference of owner's property at newObject in place of an object equal to
// oldObject.
void rewriteReference(target::Data& owner, ormel::meta::Property const& property,
                      target::Object const& oldObject, target::Object const& newObject) {
    auto& element = owner.ormel::ModelElement::getImpl();
    // A property that holds several values is changed inside its collection; a single value is
    // replaced as a whole further down.
    if (property->getUpper() > 1) {
        auto value = element.get(property, PublicAccess::PUBLIC_ACCESS);
        value.checkCompatible<ormel::ReferenceCollection&>();
        auto* references = value.getReferenceCollection();
        if (references == nullptr) {
            value.raiseIncompatible();
        }
        auto& items = references->getGenericInterface();
        if (items.isSequence()) {
            for (std::size_t index = 0; index < items.size();) {
                target::Data item(items.get(index));
                // The collection is read through its generic interface, so an item is first
                // checked to be a target object before it is compared with oldObject.
                if (item.implIf<target::Object::Impl>() != nullptr && oldObject->equalTo(item)) {
                    auto const before = items.size();
                    items.replace(index, newObject);
                    // A unique sequence that already holds newObject drops the item instead.
                    if (items.size() < before) {
                        // The index stays put because the next item has moved into this place. In
                        // a unique sequence [old, new], replacing index 0 leaves [new] with size
                        // 1, and index 0 is looked at again; stepping on would skip an item.
                        continue;
                    }
                }
                ++index;
            }
        } else {
            // Without a sequence there is no position to preserve, so removing and adding is
            // enough.
            items.remove(oldObject);
            items.add(newObject);
        }
        return;
    }
    auto value = ormel::Value::createElement(newObject, target::Object::metaClass());
    value.checkCompatible<target::Object>();
    element.set(property, value, PublicAccess::PUBLIC_ACCESS);
}

}  // namespace

// --- Writer ----------------------------------------------------------------------------------

MemoryDataContext::Writer::Writer(ormel::Model model,
                                  std::shared_ptr<ormel::Model::Freezer> freezer)
    : model(std::move(model)), freezer(std::move(freezer)) {
    // The constructor's parameters share the members' names and have been moved from, hence
    // this->. The model is thawed before the transaction begins, and release() undoes the two in
    // the opposite order.
    thawer = this->freezer->thaw();
    transaction = this->model->beginTransaction(true);
}

// Covers the paths that never reach the end of commit(), such as an exception thrown by the
// change; after a successful commit there is nothing left to release.
MemoryDataContext::Writer::~Writer() {
    release();
}

void MemoryDataContext::Writer::commit() {
    // The freezer pointer doubles as the mark of an open writer: release() clears it, so a second
    // commit() throws WriterCancelled.
    if (!freezer) {
        throw Exception<targetrepository::Operations::WriterCancelled>();
    }
    // Any answer but 1 throws before release(), so the transaction and the thaw last until the
    // writer is destroyed.
    if (transaction->commit(std::nullopt) != 1) {
        throw Exception<targetrepository::Operations::RepositoryEditNotApplied>();
    }
    release();
}

void MemoryDataContext::Writer::release() {
    if (!freezer) {
        return;
    }
    // This drops only the writer's share of the freezer; the context keeps its own for later
    // writers. The transaction ends before the thaw does, so it never outlives the thawed state it
    // works in.
    freezer.reset();
    transaction.reset();
    thawer.reset();
}

// --- DataManager -----------------------------------------------------------------------------

MemoryDataContext::DataManager::DataManager(MemoryDataContext& context,
                                            internal::IMultiContextRepository const& repository)
    : context(context), repository(repository) {}

MemoryDataContext::DataManager::~DataManager() = default;

// The search goes through the repository given to add, not just this layer, so that the strategy
// can find objects that other layers already hold.
target::Object MemoryDataContext::DataManager::getTargetObject(ormel::meta::Class const& cls,
                                                               std::u16string const& id) {
    return repository.get(cls, id);
}

// True if an object should move to the layer with the lower key: target 1 against existing 2
// qualifies, 2 against 2 or 3 against 2 does not. Both layers must also accept changes.
// existingSource is filled in even when the answer is false.
bool MemoryDataContext::DataManager::shouldPromote(target::Object const& existing,
                                                   DataSource const& targetSource,
                                                   DataSource& existingSource) {
    existingSource = repository.getDataSource(existing);
    return static_cast<std::int32_t>(targetSource) < static_cast<std::int32_t>(existingSource) &&
           !repository.isReadOnly(existingSource) && !repository.isReadOnly(targetSource);
}

// --- MemoryDataContext -----------------------------------------------------------------------

MemoryDataContext::MemoryDataContext(FrozenModel frozenModel,
                                     std::function<void(ormel::Model)> initializer)
    : model(std::move(frozenModel.first)),
      freezer(std::move(frozenModel.second)),
      initializer(std::move(initializer)) {
    // Callers may pass a model without a freezer; it is then frozen here. Writer calls thaw()
    // through this pointer, so it must be set from here on.
    if (!freezer) {
        freezer = std::make_shared<ormel::Model::Freezer>(model.freeze());
    }
}

// With an initializer that does nothing, restore() destroys the top-level elements and puts
// nothing in their place.
MemoryDataContext::MemoryDataContext(FrozenModel frozenModel)
    : MemoryDataContext(std::move(frozenModel), [](ormel::Model) {}) {}

MemoryDataContext::~MemoryDataContext() = default;

bool MemoryDataContext::isReadOnly() const {
    return false;
}

void MemoryDataContext::setDataSource(DataSource const& source) {
    dataSource = source;
}

DataSource MemoryDataContext::getSource() const {
    return dataSource.value();
}

std::vector<target::Object> MemoryDataContext::getObjects() const {
    auto elements = model->getTopLevelElements();
    std::vector<target::Object> objects;
    objects.reserve(elements.size());
    for (auto& element : elements) {
        objects.emplace_back(std::move(element));
    }
    return objects;
}

// Walks the model's table in place, while getObjects hands out a list of the top-level elements
// only.
void MemoryDataContext::forEach(std::function<bool(target::Object const&)> const& visitor) const {
    model->forEachElement([&visitor](ormel::ModelElement const& element) {
        return visitor(target::Object(element));
    });
}

bool MemoryDataContext::contains(target::Object const& object) const {
    return model->contains(object);
}

std::unique_ptr<MemoryDataContext::Writer> MemoryDataContext::createWriter() {
    // A thawed model means that a change is already under way. Changes therefore do not nest:
    // calling add from inside the function given to edit throws InvalidOperation.
    if (model->isThawed()) {
        throw Exception<targetrepository::Operations::InvalidOperation>();
    }
    return std::make_unique<Writer>(model, freezer);
}

std::vector<utilities::any_of_base<internal::AddResult>> MemoryDataContext::add(
    std::vector<target::Object> const& objects, internal::IMultiContextRepository const& repository,
    AddOptions options) {
    auto writer = createWriter();
    DataManager manager(*this, repository);
    auto strategy = std::make_shared<internal::AddToTargetRepositoryStrategy>(
        &manager, getSource(), options.AddHiddenAssociations);
    strategy->setTargetModel(model);
    TargetObjectTraversal traversal(strategy);
    // One strategy and one writer serve all the objects, so the graphs go in as a single
    // transaction; the strategy is reset before each graph.
    for (auto const& object : objects) {
        strategy->reset();
        traversal.execute(object);
    }
    // The commit comes before the notification: listeners hear only of changes that were applied,
    // and the writer has already let go of the model when they run.
    writer->commit();

    auto results = strategy->getResults();
    if (!results.empty()) {
        notify([&results](subscribe::IListener& listener) { listener.notifyAdded(results); });
    }
    return results;
}

std::vector<internal::RemoveResult> MemoryDataContext::remove(
    std::vector<target::Object> const& objects) {
    std::vector<internal::RemoveResult> results;
    if (objects.empty()) {
        return results;
    }
    std::shared_ptr<Writer> writer;
    for (auto const& object : objects) {
        // The empty handle is ruled out first because contains() requires an object.
        if (!object || !contains(object)) {
            continue;
        }
        // The writer is made at the first object found in this layer, so a call that matches
        // nothing neither thaws the model nor opens a transaction.
        if (!writer) {
            writer = createWriter();
        }
        // The identifier is read before destroy(), while the object is still intact.
        foundation::utils::Uuid uuid(object);
        object.ormel::ModelElement::getImpl().destroy();
        results.emplace_back(uuid, getSource(), true);
    }
    if (writer) {
        writer->commit();
    }
    if (!results.empty()) {
        notify([&results](subscribe::IListener& listener) { listener.notifyRemoved(results); });
    }
    return results;
}

void MemoryDataContext::restore(internal::IMultiContextRepository const&) {
    // The elements are listed up front, so the loop destroys from its own list rather than from a
    // table that changes under it. Destruction and initializer share one transaction, and an
    // initializer that throws leaves it uncommitted. Listeners are not notified.
    auto elements = model->getTopLevelElements();
    auto writer = createWriter();
    for (auto const& element : elements) {
        element.getImpl().destroy();
    }
    initializer(model);
    writer->commit();
}

void MemoryDataContext::edit(std::function<void()> const& change) {
    auto writer = createWriter();
    // If change throws, commit() is skipped and the writer's destructor releases the transaction
    // and the thaw.
    change();
    writer->commit();
}

void MemoryDataContext::updateObjectReferences(target::Object const& oldObject,
                                               target::Object const& newObject) {
    // Rewrites wait until their root's walk is over, so that the walk never runs over a
    // collection that is being changed.
    struct Pending {
        target::Data owner;
        ormel::meta::Property property;
    };
    std::vector<Pending> pending;
    // The strategy looks for references to oldObject and reports each one as an owner and a
    // property; the callback only records them.
    auto strategy = std::make_shared<FindReferencesStrategy>(
        std::vector<target::Object>{oldObject},
        [&pending](target::Object&, target::Data& owner, ormel::meta::Property const& property) {
            pending.push_back({owner, property});
        });
    TargetObjectTraversal traversal(strategy);

    auto writer = createWriter();
    forEach([&](target::Object const& root) {
        traversal.execute(root);
        for (auto& reference : pending) {
            rewriteReference(reference.owner, reference.property, oldObject, newObject);
        }
        // Emptied for the next root, which would otherwise rewrite the references of earlier roots
        // again.
        pending.clear();
        return true;
    });
    writer->commit();
}

// Nothing here takes a lock; ConcurrentDataContext supplies one for use from several threads.
bool MemoryDataContext::isThreadSafe() const {
    return false;
}

// The first match in table order wins, be it direct or through an alias: if an alias with the
// identifier precedes an object of the requested class with the same one, the object the alias
// stands for is the answer. Classes are compared by identity, so an object of a derived class does
// not match. Without a match the handle stays empty.
target::Object MemoryDataContext::getTargetObject(ormel::meta::Class const& cls,
                                                  std::u16string const& id) const {
    auto const* requested = cls.get();
    auto const* alias = target::Alias::metaClass().get();
    target::Object answer;
    // The model's table is walked in place: a lookup copies no part of the layer.
    model->forEachElement([&](ormel::ModelElement const& element) {
        auto const* elementClass = &element.getImpl().getMetaClassImpl();
        if (elementClass != requested && elementClass != alias) {
            return true;
        }
        target::Object object(element);
        if (!sameIdentifier(object->getId(), id)) {
            return true;
        }
        // This test comes before the alias step, so a request for the Alias class itself yields
        // the alias and not the object behind it.
        if (elementClass == requested) {
            answer = std::move(object);
            return false;
        }
        target::Object standsFor = target::Alias(object)->getFor();
        // An alias that stands for nothing, or for an object of another class, does not end the
        // walk; a later element may still match.
        if (standsFor &&
            &standsFor.ormel::ModelElement::getImpl().getMetaClassImpl() == requested) {
            answer = std::move(standsFor);
            return false;
        }
        return true;
    });
    return answer;
}

IDataContext* MemoryDataContext::getInnerContext() {
    return this;
}

std::shared_ptr<subscribe::ISubscription> MemoryDataContext::subscribe(
    std::shared_ptr<subscribe::IListener> const& listener) {
    // Entries whose subscription has ended are cleared out only here; notify merely passes over
    // them.
    std::erase_if(subscribers, [](Subscribed const& entry) { return !entry.subscriber->alive(); });
    auto subscription = std::make_shared<subscribe::SingleSubscription>();
    std::shared_ptr<subscribe::ISubscription> handle = subscription;
    // The entry's own link to the subscription is weak, and the caller receives the shared handle.
    subscribers.push_back(
        {std::make_shared<subscribe::Subscriber>(handle, listener), std::weak_ptr(handle)});
    return handle;
}

// Calls notifyListener for each live subscriber, in order of subscription. An exception from a
// listener ends the round and reaches the caller of add or remove, whose change is already
// committed.
template <class Notify>
void MemoryDataContext::notify(Notify const& notifyListener) const {
    // A listener may subscribe to this layer while being told; the round goes over the
    // subscribers as they were when it began.
    auto const round = subscribers;
    for (auto const& entry : round) {
        // Liveness is checked at each subscriber's turn, so one whose subscription ended earlier
        // in the round is passed over. The locked pointer keeps the subscription alive during the
        // call.
        auto const held = entry.subscription.lock();
        if (!held || !entry.subscriber->alive()) {
            continue;
        }
        notifyListener(*entry.subscriber->getListener());
    }
}

}  // namespace varnock::repository::datacontext
