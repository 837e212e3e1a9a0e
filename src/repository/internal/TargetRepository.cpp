/*
 * Answers repository calls by going through a map of data layers in data-source order, taking no
 * repository lock of its own. New objects are made in the sandbox model and reach a layer through
 * add, which also carries out promotions from one layer to another. Lookups by identifier stop at
 * the first layer that answers, while lookups by query collect from all of them. remove first
 * resolves its identifiers, then widens or narrows the list as the options ask, and only then
 * changes layers. add and remove both finish by logging their results and writing a report.
 */
#include "repository/internal/TargetRepository.hpp"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <variant>

#include "errors/InternalErrors.hpp"
#include "errors/Raise.hpp"
#include "repository/IFileExportFactory.hpp"
#include "repository/datacontext/IDataContext.hpp"
#include "repository/results/AddResult.hpp"
#include "repository/results/Log.hpp"
#include "repository/results/RemoveResult.hpp"
#include "repository/results/writeReport.hpp"
#include "repository/sandbox/SandboxModel.hpp"
#include "repository/strategies/FindAssociatedObjectsStrategy.hpp"
#include "repository/strategies/FindReferencesStrategy.hpp"
#include "repository/strategies/GenerateIdStrategy.hpp"
#include "repository/subscribe/CompositeSubscription.hpp"
#include "target/Object.hpp"
#include "values/VariantTypeVisitor.hpp"
#include "values/setProperties.hpp"
#include "varnock/errors/CommandMessages.hpp"
#include "varnock/errors/Exception.hpp"
#include "varnock/errors/QueryAPIMessages.hpp"
#include "varnock/foundation/dispatch/createArgumentDispatch.hpp"
#include "varnock/model/foundation/TargetObjectTraversal.hpp"
#include "varnock/plugins/creation/service/createTargetCreationPluginService.hpp"
#include "varnock/query/ElementQuery.hpp"
#include "varnock/query/PropertyQuery.hpp"
#include "varnock/utilities/types/TypeToName.hpp"
#include "varnock/values/StandardTypes.hpp"

namespace varnock::repository::internal {

namespace {

using foundation::utils::Uuid;
using utilities::types::PropertyMap;
using utilities::types::Variant;
using utilities::types::VariantTypeVisitor;

// Argument groups of the name-value create and get.
constexpr char const* classGroup = "Class";
constexpr char const* additionalGroup = "Additional";

// Lookups by identifier answer only for target object classes.
void requireObjectClass(ormel::meta::Class const& cls) {
    if (!cls->conformsTo(target::Object::metaClass().getImpl())) {
        throw Exception<targetrepository::QueryAPI::InvalidGetId>(cls->getQualifiedName());
    }
}

// Makes object a copy of the first stored object of that class and identifier in data-source
// order, copying while its layer is held: a change of the layer could otherwise destroy what the
// copy is reading. The sandbox is entered inside the layer's hold, never the other way round: the
// layer may have to wait for a writer, and nobody may wait while holding the sandbox. False when
// no layer holds one.
bool copyStored(TargetRepository::DataContexts const& contexts, ormel::meta::Class const& cls,
                std::u16string const& id, ISandboxModel& sandbox, target::Data& object) {
    requireObjectClass(cls);
    for (auto const& [source, context] : contexts) {
        bool copied = false;
        // The callback may receive an empty object, so the flag set inside it, not the fact that
        // it ran, tells whether this layer had the object.
        context->withTargetObject(cls, id, [&](target::Object const& found) {
            if (found) {
                sandbox.edit([&] { object->copyFrom(found); });
                copied = true;
            }
        });
        if (copied) {
            return true;
        }
    }
    return false;
}

// A value outside the enumeration names no layer. Refused before anything changes, so an add or
// a restore with it leaves every layer and file as it was.
void requireDataSource(DataSource source) {
    // There is no default branch: a value that matches no case leaves the switch and reaches the
    // raise, which puts its number into the message.
    switch (source) {
        case DataSource::ZorbelInstall:
        case DataSource::UserInstall:
        case DataSource::Session:
        case DataSource::TargetRepositoryLegacy:
            return;
    }
    raiseInternal<std::invalid_argument>(
        (std::to_string(static_cast<std::int32_t>(source)) + internal_errors::NotADataSource)
            .c_str());
}

}  // namespace

TargetRepository::TargetRepository() : TargetRepository(getSharedSandboxModel()) {}

// The log and the cell for the creation service exist from the start, but the service itself is
// made only when getCreationPluginService is first asked for it.
TargetRepository::TargetRepository(std::shared_ptr<ISandboxModel> sandbox)
    : sandbox(std::move(sandbox)),
      log(std::make_shared<Log>()),
      creationService(std::make_shared<CreationServiceCell>()) {}

// A copy has its own layer map, yet the entries point at the same layer objects.
// withContextReplaced relies on this: it can exchange one entry without disturbing the repository
// it copied.
TargetRepository::TargetRepository(TargetRepository const& other) = default;
TargetRepository& TargetRepository::operator=(TargetRepository const& other) = default;
TargetRepository::~TargetRepository() = default;

target::Data TargetRepository::create(ormel::meta::Class const& cls) {
    return sandbox->create(cls);
}

target::Data TargetRepository::create(ormel::meta::Class const& cls,
                                      std::vector<Variant> const& arguments) {
    // Fetched before the sandbox is touched, so a failure to make the service leaves no new
    // element behind.
    auto const service = getCreationPluginService();

    PropertyMap classArguments;
    PropertyMap additional;
    std::vector<Variant> remaining;
    {
        auto const dispatch = foundation::dispatch::createArgumentDispatch(arguments);
        dispatch->addClassArguments(classGroup, cls, false);
        dispatch->addNamedArguments(additionalGroup, {u"Copy", u"IDPrefix"}, false);
        dispatch->dispatch(false);
        classArguments = dispatch->getArguments(classGroup);
        additional = dispatch->getArguments(additionalGroup);
        remaining = dispatch->getRemainingArguments();
    }

    std::shared_ptr<plugins::creation::service::ITargetCreationPlugin> plugin;
    // Arguments that are neither class properties nor Copy or IDPrefix select a creation plugin.
    // It is also told the names of the properties given explicitly. Without such arguments no
    // plugin runs, and an IDPrefix has no effect.
    if (!remaining.empty()) {
        std::vector<std::u16string> propertyNames;
        propertyNames.reserve(classArguments.size());
        for (auto const& [name, value] : classArguments) {
            propertyNames.push_back(name);
        }
        plugin = service->getCreationPlugin(cls, remaining, propertyNames);
    }

    // The new element, what it copies and the rest are each a change of the sandbox: other
    // threads create and copy into the same model, and every step adds elements to it. A stored
    // object is copied between them, under its layer's lock (copyStored).
    target::Data object = sandbox->create(cls);
    std::optional<target::Data> givenCopy;
    if (auto const copy = additional.find(u"Copy"); copy != additional.end()) {
        // Copy may hold an identifier or an object. The visitor gives an empty result when the
        // type does not match, so the string is tried first, then the object, and anything else
        // raises.
        if (auto const id =
                std::visit(VariantTypeVisitor<std::u16string, false>{u"Copy", {}}, copy->second)) {
            if (!copyStored(contexts, cls, *id, *sandbox, object)) {
                throw Exception<targetrepository::Command::NoTargetObjectWithID>(
                    cls->getQualifiedName(), *id);
            }
        } else if (auto const data = std::visit(
                       VariantTypeVisitor<target::Data, false>{u"Copy", {}}, copy->second)) {
            // Only remembered here; the copying waits for the edit below, since it changes the
            // sandbox. A copy by identifier is already done at this point, because it needs the
            // layer's hold around it.
            givenCopy = *data;
        } else {
            throw Exception<targetrepository::Command::IncorrectCopySpecifierType>(
                cls->getQualifiedName());
        }
    }

    // The order inside this edit decides which value wins: copied content first, then the plugin,
    // then generated identifiers, and the explicit class properties last, so that they override
    // everything before them.
    sandbox->edit([&] {
        if (givenCopy) {
            object->copyFrom(*givenCopy);
        }

        if (plugin) {
            plugin->apply(object);
            std::u16string base;
            if (auto const prefix = additional.find(u"IDPrefix"); prefix != additional.end()) {
                base = *std::visit(
                    VariantTypeVisitor<std::u16string, true>{
                        u"IDPrefix", utilities::types::TypeToName::get(
                                         utilities::types::standardType<std::u16string>())},
                    prefix->second);
            }
            // No separator is added after the prefix: "Lab-" and class Processor give the base
            // "Lab-Processor", and a nested LanguageImplementation is then offered the name
            // "Lab-Processor LanguageImplementation".
            base += cls->getName();
            ormel::ModelElement const& element = object;
            // Nested objects get identifiers only after the plugin has run, so the traversal also
            // reaches those the plugin created. The lambda holds its own copy of base.
            auto strategy = std::make_shared<GenerateIdStrategy>(
                [base](target::Object& nested) {
                    return base + u' ' + nested->getMetaClassImpl().getName();
                },
                element->getModel());
            model::foundation::TargetObjectTraversal(strategy).execute(object);
        }

        setProperties{}(object, classArguments);
    });
    return object;
}

// Uses a query that accepts every element of the class, so this lookup follows the same path and
// gives the same order as the one by query.
std::vector<target::Object> TargetRepository::get(ormel::meta::Class cls) const {
    query::ElementQuery everything(
        std::move(cls),
        query::Query<ormel::ModelElement>([](ormel::ModelElement const&) { return true; }));
    return get(std::move(everything));
}

// Results are grouped by layer in data-source order. Nothing removes duplicates: if two layers
// each hold a matching object with the same identifier, both are returned. The callback returns
// true to keep going through the whole layer.
std::vector<target::Object> TargetRepository::get(query::ElementQuery query) const {
    std::vector<target::Object> found;
    for (auto const& [source, context] : contexts) {
        context->forEach([&](target::Object const& object) {
            if (object && query.invoke(object)) {
                found.push_back(object);
            }
            return true;
        });
    }
    return found;
}

// The first layer that has the identifier wins, so an object in an earlier layer hides one of the
// same class and identifier in a later layer. An empty object means that no layer has it; a class
// that is not a target object class raises instead.
target::Object TargetRepository::get(ormel::meta::Class cls, std::u16string id) const {
    requireObjectClass(cls);
    for (auto const& [source, context] : contexts) {
        if (target::Object found = context->getTargetObject(cls, id)) {
            return found;
        }
    }
    return {};
}

std::vector<target::Object> TargetRepository::get(ormel::meta::Class cls,
                                                  std::vector<Variant> const& arguments) const {
    // Declared outside the block so that the argument dispatch is gone before the search starts,
    // while the finished query lives on.
    query::ElementQuery query;
    {
        auto const dispatch = foundation::dispatch::createArgumentDispatch(arguments);
        dispatch->addClassArguments(classGroup, cls, false);
        dispatch->addNamedArguments(additionalGroup, {u"CaseSensitive"}, false);
        dispatch->dispatch(true);

        // The option is read before any condition is built.
        bool caseSensitive = true;
        PropertyMap const additional = dispatch->getArguments(additionalGroup);
        if (auto const option = additional.find(u"CaseSensitive"); option != additional.end()) {
            auto const flag = std::visit(
                VariantTypeVisitor<bool, false>{
                    u"CaseSensitive",
                    utilities::types::TypeToName::get(utilities::types::standardType<bool>())},
                option->second);
            // A CaseSensitive value of another type raises and does not fall back to the default
            // of true, so a mistyped option cannot quietly change what is found.
            if (!flag) {
                throw Exception<targetrepository::Command::IncorrectCaseSensitiveSpecifierType>();
            }
            caseSensitive = *flag;
        }
        query = makePropertyQuery{caseSensitive}(cls, dispatch->getArguments(classGroup));
    }
    return TargetRepository::get(std::move(query));
}

void TargetRepository::restore() {
    // The map's order matters here: a layer's file may refer to objects of the layers before it,
    // so those are reloaded first.
    for (auto const& [source, context] : contexts) {
        context->restore(*this);
    }
}

void TargetRepository::restore(DataSource source) {
    requireDataSource(source);
    contexts.at(source)->restore(*this);
}

std::unique_ptr<IFileExport> TargetRepository::getFileExport(FileExportType type) {
    if (type != FileExportType::Zorbel) {
        return nullptr;
    }
    if (fileExportFactory == nullptr) {
        raiseInternal<std::logic_error>(internal_errors::NoFileExportFactory);
    }
    // The export works over this repository directly and so without a lock. ConcurrentRepository
    // does not forward here but calls the factory with itself.
    return fileExportFactory->create(type, this);
}

void TargetRepository::setFileExportFactory(std::shared_ptr<IFileExportFactory const> factory) {
    fileExportFactory = std::move(factory);
}

// Gives a copy of this repository in which one layer is reached through another wrapper. Both
// wrappers must lead to the same inner context, so the copy shows the same stored data; a
// replacement over other data raises. This repository stays as it was.
std::unique_ptr<IMultiContextRepository> TargetRepository::withContextReplaced(
    DataSource source, std::shared_ptr<datacontext::IDataContext> replacement) const {
    auto copy = std::make_unique<TargetRepository>(*this);
    auto& entry = copy->contexts.at(source);
    if (entry->getInnerContext() != replacement->getInnerContext()) {
        raiseInternal<std::logic_error>(internal_errors::NotInnerContext);
    }
    entry = std::move(replacement);
    return copy;
}

void TargetRepository::addDataContext(DataSource const& source,
                                      std::shared_ptr<datacontext::IDataContext> context) {
    // Checked before the map is touched, so a refused context leaves the layer already stored for
    // that source in place.
    if (!context->isThreadSafe()) {
        raiseInternal<std::logic_error>(internal_errors::ContextNotThreadSafe);
    }
    // Adds an entry or replaces the one already there. The context is told its source only after
    // it is stored, through entry, because the parameter has been moved from.
    auto& entry = contexts[source];
    entry = std::move(context);
    entry->setDataSource(source);
}

bool TargetRepository::isReadOnly(DataSource const& source) const {
    return contexts.at(source)->isReadOnly();
}

// Finds the layer by asking each one whether it contains the object. An object that was only
// created and not added, or has since been removed, is in no layer and raises, so callers here ask
// before they remove.
DataSource TargetRepository::getDataSource(target::Object const& object) const {
    for (auto const& [source, context] : contexts) {
        if (context->contains(object)) {
            return source;
        }
    }
    raiseInternal<std::logic_error>(internal_errors::ObjectNotInRepository);
}

// Covers the layers present at the time of the call; a layer added or replaced later is not
// included. The single subscription returned bundles one for each layer.
std::shared_ptr<subscribe::ISubscription> TargetRepository::subscribe(
    std::shared_ptr<subscribe::IListener> const& listener) {
    std::vector<std::shared_ptr<subscribe::ISubscription>> subscriptions;
    subscriptions.reserve(contexts.size());
    for (auto const& [source, context] : contexts) {
        subscriptions.push_back(context->subscribe(listener));
    }
    return std::make_shared<subscribe::CompositeSubscription>(std::move(subscriptions));
}

// After a null service is set, the next getCreationPluginService makes the default one again.
void TargetRepository::setCreationPluginService(std::shared_ptr<CreationPluginService> service) {
    // The service replaced is let go after the lock: its destructor is the caller's code.
    {
        std::lock_guard lock(creationService->mutex);
        creationService->service.swap(service);
    }
}

// Returned as a shared pointer, so a create that is under way keeps its service alive even when
// another thread replaces it.
std::shared_ptr<TargetRepository::CreationPluginService>
TargetRepository::getCreationPluginService() const {
    // Callers of create hold no repository lock, so first calls may race; the cell's lock makes
    // exactly one service.
    std::lock_guard lock(creationService->mutex);
    if (!creationService->service) {
        creationService->service =
            plugins::creation::service::createTargetCreationPluginService(std::u16string());
    }
    return creationService->service;
}

// ---- add and promotion ----

std::vector<target::Object> TargetRepository::add(std::vector<target::Object> const& objects,
                                                  AddOptions options) {
    // Comes first so that a bad source changes nothing. The layer then does the adding and answers
    // with results, which may also tell of objects that were not added or that must be promoted.
    requireDataSource(options.DataSource);
    auto const& context = contexts.at(options.DataSource);
    auto const results = context->add(objects, *this, options);

    for (auto const& result : results) {
        if (result.type() == typeid(AddResult::Promote)) {
            // The cast relies on the type test just above; both must name the same result type.
            auto const& promoted = static_cast<AddResult::Promote const&>(*result.get());
            promote(promoted.getPreviousObject(), promoted.getPreviousSource(),
                    promoted.getSource());
        }
    }

    // Reached only when all promotions have succeeded: an error in promote passes to the caller
    // without a log entry or a report.
    log->add(results);

    std::vector<target::Object> added;
    added.reserve(results.size());
    for (auto const& result : results) {
        if (result.get()->isAdded()) {
            added.push_back(result.get()->getObject());
        }
    }

    writeReport(results, options);
    return added;
}

// Finishes moving an object between layers, after add has stored the new one. Say X goes from
// Session to UserInstall: the new X is looked up in UserInstall, references to the old X are
// redirected to it, and then the old X is removed from Session. Removing first would leave
// references to an object that is gone.
void TargetRepository::promote(target::Object const& previous, DataSource former,
                               DataSource target) {
    target::Object const found =
        contexts.at(target)->getTargetObject(previous->getMetaClass(), previous->getId());
    if (!found) {
        raiseInternal<std::logic_error>(internal_errors::PromoteTargetMissing);
    }
    for (auto const& [source, context] : contexts) {
        // The installation layer refuses every change, so it is never asked.
        if (source != DataSource::ZorbelInstall) {
            context->updateObjectReferences(previous, found);
        }
    }
    // Goes straight to the former layer and drops its results, so the removal half of a promotion
    // gets no log entry or report of its own.
    removeFromContext(former, {previous});
}

void TargetRepository::removeFromContext(DataSource const& source,
                                         std::vector<target::Object> const& objects) {
    contexts.at(source)->remove(objects);
}

// ---- remove and associations ----

void TargetRepository::remove(std::vector<target::Object>& objects, RemoveOptions const& options) {
    if (options.IncludeAssociations) {
        appendAssociations(objects, options.RemoveHiddenAssociations);
    }
    // From here on the objects count only by class and identifier, so what is removed is the
    // stored object found under that identifier, even when the caller passed another instance.
    std::vector<Uuid> ids;
    ids.reserve(objects.size());
    for (auto const& object : objects) {
        ids.emplace_back(object);
    }
    remove(ids, options);
}

void TargetRepository::remove(std::vector<Uuid>& ids, RemoveOptions const& options) {
    std::vector<target::Object> list;
    std::vector<RemoveResult> results;
    list.reserve(ids.size());
    results.reserve(ids.size());

    // All identifiers are resolved before anything is removed. One that no layer knows does not
    // stop the rest: it becomes a result of its own and shows up in the log and report.
    for (auto const& id : ids) {
        if (target::Object found = get(id.getMetaClass(), id.getId())) {
            list.push_back(std::move(found));
        } else {
            results.emplace_back(id);
        }
    }

    if (options.IncludeAssociations) {
        appendAssociations(list, options.RemoveHiddenAssociations);
    }

    if (options.IgnoreReusedObjects) {
        // Keys compare by identity: a reference counts only when it points at the very instance
        // that is to be removed.
        std::unordered_map<target::Object, unsigned, Uuid::TargetHash> referenceCount;
        referenceCount.max_load_factor(1.0F);
        // Visits the objects of the writable layers and counts each reference to a listed object.
        // Only the presence of a key is used afterwards, not how high its count is.
        auto strategy = std::make_shared<FindReferencesStrategy>(
            list,
            std::function<void(target::Object&)>(
                [&referenceCount](target::Object& referenced) { ++referenceCount[referenced]; }));
        model::foundation::TargetObjectTraversal traversal(strategy);
        for (auto const& [source, context] : contexts) {
            // References held by installation objects never keep an object alive.
            if (source == DataSource::ZorbelInstall) {
                continue;
            }
            context->forEach([&traversal](target::Object const& object) {
                traversal.execute(object);
                return true;
            });
        }

        std::vector<target::Object> remaining;
        remaining.reserve(list.size());
        for (auto& object : list) {
            // With A and B listed and a Session object referring to A, A is reported as kept and B
            // goes on to be removed. The source of A is looked up while A is still in its layer.
            if (referenceCount.contains(object)) {
                results.emplace_back(Uuid(object), getDataSource(object), false);
            } else {
                remaining.push_back(std::move(object));
            }
        }
        list = std::move(remaining);
    }

    // Each layer gets the whole list and returns results for it, which join those gathered
    // earlier. When nothing is left to remove, the layers are not asked, but the earlier results
    // are still logged and reported.
    if (!list.empty()) {
        // The read-only installation layer comes first, so a request naming one of its objects
        // fails before any layer changes.
        for (auto const& [source, context] : contexts) {
            auto removed = context->remove(list);
            results.insert(results.end(), std::make_move_iterator(removed.begin()),
                           std::make_move_iterator(removed.end()));
        }
    }

    log->add(results);
    writeReport(results, options);
}

void TargetRepository::appendAssociations(std::vector<target::Object>& objects,
                                          bool includeHidden) const {
    // Tells the strategy where to stop following associations. The empty test comes first because
    // the later ones dereference the object. Hidden classes stop it unless they were asked for,
    // and installation objects stop it in any case, since that layer cannot be changed.
    auto stop = [this, includeHidden](target::Object const& object) {
        if (!object) {
            return false;
        }
        if (!includeHidden && object->getMetaClassImpl().isHidden()) {
            return true;
        }
        return getDataSource(object) == DataSource::ZorbelInstall;
    };
    // The strategy only looks objects up, which is const; its constructor takes the repository as
    // the interface declares it.
    auto strategy = std::make_shared<FindAssociatedObjectsStrategy>(
        const_cast<TargetRepository*>(this), std::function<bool(target::Object)>(stop));
    model::foundation::TargetObjectTraversal traversal(strategy);
    // The strategy collects into its own list, and objects grows only after the loop; appending
    // inside it could reallocate the vector that is being iterated.
    for (auto const& object : objects) {
        traversal.execute(object);
    }
    auto associated = strategy->takeAssociatedObjects();
    objects.reserve(objects.size() + associated.size());
    objects.insert(objects.end(), std::make_move_iterator(associated.begin()),
                   std::make_move_iterator(associated.end()));
}

}  // namespace varnock::repository::internal
