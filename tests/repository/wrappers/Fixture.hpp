#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ormel/Model.hpp"
#include "repository/ReaderWriterLock.hpp"
#include "repository/datacontext/ConcurrentDataContext.hpp"
#include "repository/datacontext/MemoryDataContext.hpp"
#include "repository/datacontext/ReadOnlyDataContext.hpp"
#include "repository/internal/ConcurrentRepository.hpp"
#include "repository/internal/TargetRepository.hpp"
#include "repository/subscribe/IListener.hpp"
#include "support/FrozenModels.hpp"
#include "support/MemoryLayers.hpp"
#include "support/QuietOptions.hpp"
#include "target/Alias.hpp"
#include "target/Processor.hpp"
#include "target/testing/TestingModel.hpp"

namespace wrappers {

using varnock::repository::AddOptions;
using varnock::repository::ConcurrentRepository;
using varnock::repository::DataSource;
using varnock::repository::RemoveOptions;
using varnock::repository::datacontext::IDataContext;
using varnock::repository::datacontext::MemoryDataContext;
using varnock::repository::internal::AddResult;
using varnock::repository::internal::RemoveResult;
using varnock::repository::internal::TargetRepository;
using Concurrent = varnock::repository::datacontext::ConcurrentDataContext<MemoryDataContext>;
using ReadOnly = varnock::repository::datacontext::ReadOnlyDataContext<Concurrent>;
using AddResults = std::vector<varnock::utilities::any_of_base<AddResult>>;

using support::newFrozenModel;
using support::newMemoryLayer;
using support::quietRemove;
using support::quietTo;

// The four layers and the one lock of a process, built as the registry builds them but in memory:
// a read-only installation layer and three writable ones, each behind its own concurrent wrapper.
struct Process {
    // The steps depend on each other: the map must hold the installation layer before the
    // read-only wrapper can be put around it, and the wrapper must exist before registerLayers
    // hands it out. The default initializer does nothing, so a session layer then starts without
    // content of its own.
    explicit Process(std::function<void(ormel::Model)> sessionInitializer = [](ormel::Model) {}) {
        for (auto source : {DataSource::ZorbelInstall, DataSource::UserInstall,
                            DataSource::TargetRepositoryLegacy}) {
            layer[source] = newMemoryLayer();
        }
        // Built by hand instead of with newMemoryLayer because this layer alone takes an
        // initializer.
        layer[DataSource::Session] = std::make_shared<Concurrent>(
            std::make_shared<MemoryDataContext>(newFrozenModel(), std::move(sessionInitializer)));
        installation = std::make_shared<ReadOnly>(layer[DataSource::ZorbelInstall]);
        registerLayers(registry);
    }

    // Serves the registry and each made repository alike, which is what makes them share layers
    // instead of getting copies.
    void registerLayers(varnock::repository::internal::IMultiContextRepository& repository) const {
        // Registers the wrapper, not the map's entry for the same source, so adds and removes that
        // arrive through a repository meet the read-only refusals.
        repository.addDataContext(DataSource::ZorbelInstall, installation);
        for (auto source :
             {DataSource::UserInstall, DataSource::Session, DataSource::TargetRepositoryLegacy}) {
            repository.addDataContext(source, layer.at(source));
        }
    }

    // A repository as callers hold it: a new TargetRepository over the layers behind the lock.
    std::shared_ptr<ConcurrentRepository> makeRepository() {
        auto inner = std::make_unique<TargetRepository>();
        // The layers go in while the plain repository is still at hand; the next step moves it
        // into the concurrent wrapper.
        registerLayers(*inner);
        auto repository = std::make_shared<ConcurrentRepository>(std::move(inner));
        repository->setFileExportFactory(
            std::make_shared<
                varnock::repository::internal::sharing::ZORBELFileExportFactory const>());
        // One lock for all repositories of the process: a separate lock per repository would not
        // keep a reader of one apart from a writer of another.
        repository->setDataProtectionProvider(&lock);
        return repository;
    }

    // Fills the installation layer past its read-only mark.
    void ship(std::vector<target::Object> const& objects) {
        // Writes to the wrapped layer directly, since the same add on installation throws. The
        // registry serves as the repository argument.
        layer[DataSource::ZorbelInstall]->add(objects, registry,
                                              quietTo(DataSource::ZorbelInstall));
    }

    std::size_t size(DataSource source) const { return layer.at(source)->getObjects().size(); }

    // Declared first and therefore destroyed last, after the layers and the registry.
    varnock::repository::internal::ReaderWriterLock lock;
    std::map<DataSource, std::shared_ptr<Concurrent>> layer;
    std::shared_ptr<ReadOnly> installation;
    // Drives what the process does outside any repository (filling the installation layer).
    TargetRepository registry;
};

// The result is not in a layer yet; the caller has to add it. Its id joins manufacturer and name,
// so the name Part is looked up as Acme->Part.
inline target::Processor processor(varnock::repository::ITargetRepository& repository,
                                   std::u16string const& name) {
    target::Processor result(repository.create(target::Processor::metaClass()));
    result->setManufacturer(u"Acme");
    result->setName(name);
    return result;
}

inline ormel::meta::Property holderProperty(std::u16string const& name) {
    return target::testing::Holder::metaClass()->getProperty(name);
}

// A testing::Holder whose Part refers to part.
inline target::testing::Holder holder(varnock::repository::ITargetRepository& repository,
                                      std::u16string const& name, target::Object const& part) {
    target::testing::Holder result(repository.create(target::testing::Holder::metaClass()));
    target::Object(result)->setName(name);
    result->setSingle(holderProperty(u"Part"), part);
    return result;
}

// Counts what it is told.
class CountingListener : public varnock::repository::subscribe::IListener {
public:
    // Counts calls, not objects: one notification carrying three results adds 1.
    void notifyAdded(AddResults const&) override { ++added; }
    void notifyRemoved(std::vector<RemoveResult> const&) override { ++removed; }
    int added = 0;
    int removed = 0;
};

}  // namespace wrappers
