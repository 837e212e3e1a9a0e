/*
 * Creates the four data layers of the process, loads them and hands out repositories over them.
 * The first getInstance builds the registry: the constructor makes each layer with makeContext,
 * adds it to the embedded repository and restores it through that repository. createRepository
 * puts the same layer objects into a new TargetRepository and wraps it in a ConcurrentRepository
 * that uses the registry's lock. Repositories made this way therefore work on the same data and
 * take turns when changing it.
 */
#include "repository/internal/DataContextRegistry.hpp"

#include <atomic>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include <boost/uuid/nil_generator.hpp>

#include "bq/i18n/String.hpp"
#include "ormel/DefaultWorkQueueFactory.hpp"
#include "ormel/Model.hpp"
#include "ormel/ModelConstellation.hpp"
#include "persistence/XmlParser.hpp"
#include "persistence/XmlSerializer.hpp"
#include "repository/LockHold.hpp"
#include "repository/datacontext/ConcurrentDataContext.hpp"
#include "repository/datacontext/IDataContext.hpp"
#include "repository/datacontext/MemoryDataContext.hpp"
#include "repository/datacontext/ReadOnlyDataContext.hpp"
#include "repository/datacontext/XmlDataContext.hpp"
#include "repository/helpers/HostComputer.hpp"
#include "repository/internal/ConcurrentRepository.hpp"
#include "repository/subscribe/IListener.hpp"
#include "services/ZorbelRoot.hpp"
#include "settings/core/PreferencesDirectory.hpp"
#include "sharing/ZORBELFileExport.hpp"
#include "varnock/repository/subscribe/ISubscription.hpp"

namespace varnock::repository::internal {

namespace {

using datacontext::ConcurrentDataContext;
using datacontext::IDataContext;
using datacontext::MemoryDataContext;
using datacontext::ReadOnlyDataContext;
using datacontext::XmlDataContext;

// A new, empty model of its own for one layer, frozen until the layer's first change.
MemoryDataContext::FrozenModel newFrozenModel() {
    auto model = ormel::Model::create(boost::uuids::nil_uuid(), ormel::ModelConstellation{},
                                      std::function(ormel::DefaultWorkQueueFactory{}));
    // Has to come before the return statement, which moves model away.
    auto freezer = std::make_shared<ormel::Model::Freezer>(model.freeze());
    return {std::move(model), std::move(freezer)};
}

// Puts a slash before each piece, not after it: "/root" with "a" and "b" gives "/root/a/b". The
// path passed in should therefore not end in a slash.
std::u16string joinPath(std::u16string path, std::initializer_list<std::string_view> pieces) {
    for (auto const piece : pieces) {
        path += bq::i18n::to_ustring("/");
        path += bq::i18n::to_ustring(piece);
    }
    return path;
}

std::u16string installationDataFile() {
    return joinPath(bq::i18n::to_ustring(svZorbelRoot()),
                    {"toolbox", "varnock", "data", "model", "data.xml"});
}

std::u16string userRegistrationsFile() {
    return joinPath(settings::core::getPreferencesDirectoryUStr(true),
                    {"Varnock", "userregistrations.xml"});
}

// Layers are wrapped in ConcurrentDataContext because addDataContext refuses a context that is not
// thread-safe. The installation layer alone gets the read-only wrapper, placed outermost so that
// calls meet it first. A value outside the enumeration gives null; the constructor passes only the
// four listed ones.
std::shared_ptr<IDataContext> makeContext(DataSource source) {
    switch (source) {
        case DataSource::ZorbelInstall:
            return std::make_shared<ReadOnlyDataContext<ConcurrentDataContext<XmlDataContext>>>(
                std::make_shared<ConcurrentDataContext<XmlDataContext>>(
                    makeXmlDataContext(newFrozenModel(), installationDataFile())));
        case DataSource::UserInstall:
            return std::make_shared<ConcurrentDataContext<XmlDataContext>>(
                makeXmlDataContext(newFrozenModel(), userRegistrationsFile()));
        case DataSource::Session:
            // No file stands behind this layer: its content comes from the initializer. The legacy
            // layer below has neither file nor initializer.
            return std::make_shared<ConcurrentDataContext<MemoryDataContext>>(
                std::make_shared<MemoryDataContext>(newFrozenModel(), initializeSessionModel));
        case DataSource::TargetRepositoryLegacy:
            return std::make_shared<ConcurrentDataContext<MemoryDataContext>>(
                std::make_shared<MemoryDataContext>(newFrozenModel()));
    }
    return nullptr;
}

}  // namespace

std::shared_ptr<XmlDataContext> makeXmlDataContext(MemoryDataContext::FrozenModel frozenModel,
                                                   std::u16string path) {
    // Parser and serializer take the model from the pair, so both must be built before the pair is
    // moved into the memory layer.
    auto parser = std::make_shared<XmlParser>(frozenModel.first);
    auto serializer = std::make_shared<XmlSerializer>(frozenModel.first);
    return std::make_shared<XmlDataContext>(
        std::move(path), std::make_shared<MemoryDataContext>(std::move(frozenModel)),
        std::move(serializer), std::move(parser));
}

DataContextRegistry::DataContextRegistry() {
    // Layers change only under this lock, so loading takes it as well, although no other thread
    // can reach the registry before it is published.
    LockHold const exclusive(lock, LockMode::Exclusive);
    // Data-source order: each layer's file may refer to objects of the layers loaded before it.
    for (auto const source : {DataSource::ZorbelInstall, DataSource::UserInstall,
                              DataSource::Session, DataSource::TargetRepositoryLegacy}) {
        auto context = makeContext(source);
        // Added before it is restored, so the repository passed to restore already knows this
        // layer beside the earlier ones.
        repository.addDataContext(source, context);
        context->restore(repository);
        contexts.emplace(source, std::move(context));
    }
}

DataContextRegistry::~DataContextRegistry() = default;

DataContextRegistry& DataContextRegistry::getInstance() {
    // Both constant-initialised, so no static guard is involved: a build that raises must leave
    // the pointer unset for the next caller, which some runtimes' guards (ThreadSanitizer's among
    // them) do not hand on to threads already waiting. Never deleted: repositories and
    // subscriptions of the process may be released during static destruction.
    static std::atomic<DataContextRegistry*> instance{nullptr};
    static std::mutex building;
    // The acquire pairs with the release store below: a thread that sees the pointer also sees the
    // finished registry behind it.
    if (auto* const built = instance.load(std::memory_order_acquire)) {
        return *built;
    }
    std::lock_guard const wait(building);
    // Another thread may have finished the build while this one waited, so the pointer is tested
    // again. The mutex already orders the two threads, which is why relaxed loads are enough from
    // here on.
    if (instance.load(std::memory_order_relaxed) == nullptr) {
        // new frees the half-built registry's memory when its constructor raises.
        instance.store(new DataContextRegistry(), std::memory_order_release);
    }
    return *instance.load(std::memory_order_relaxed);
}

std::unique_ptr<IMultiContextRepository> DataContextRegistry::createRepository() {
    // Both levels need a factory: the wrapper makes exports over itself, so their lookups lock,
    // while the inner repository makes them over itself without the lock.
    auto const exports = std::make_shared<sharing::ZORBELFileExportFactory const>();
    auto inner = std::make_unique<TargetRepository>();
    inner->setFileExportFactory(exports);
    auto wrapper = std::make_unique<ConcurrentRepository>(std::move(inner));
    wrapper->setFileExportFactory(exports);
    // Must precede the loop, because addDataContext on the wrapper takes this lock exclusively. A
    // thread that already holds the lock therefore cannot create a repository: the lock is not
    // recursive and raises.
    wrapper->setDataProtectionProvider(&lock);
    for (auto const& [source, context] : contexts) {
        wrapper->addDataContext(source, context);
    }
    return wrapper;
}

std::shared_ptr<subscribe::ISubscription> DataContextRegistry::subscribe(
    std::shared_ptr<subscribe::IListener> const& listener) {
    return repository.subscribe(listener);
}

}  // namespace varnock::repository::internal
