#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "repository/datacontext/ConcurrentDataContext.hpp"
#include "repository/datacontext/IDataContext.hpp"
#include "repository/datacontext/MemoryDataContext.hpp"
#include "repository/internal/TargetRepository.hpp"
#include "sharing/ZORBELFileExport.hpp"
#include "support/FrozenModels.hpp"
#include "support/QuietOptions.hpp"
#include "target/Object.hpp"
#include "varnock/repository/DataSource.hpp"

namespace support {

using ConcurrentMemoryLayer = varnock::repository::datacontext::ConcurrentDataContext<
    varnock::repository::datacontext::MemoryDataContext>;

// An empty memory layer behind its own concurrent wrapper, as the process builds each layer.
inline std::shared_ptr<ConcurrentMemoryLayer> newMemoryLayer() {
    return std::make_shared<ConcurrentMemoryLayer>(
        std::make_shared<varnock::repository::datacontext::MemoryDataContext>(newFrozenModel()));
}

// A repository over the four layers of a process, each a new memory layer. The repository sees
// the installation layer through installationView when one is given.
struct MemoryLayers {
    using InstallationView =
        std::function<std::shared_ptr<varnock::repository::datacontext::IDataContext>(
            std::shared_ptr<ConcurrentMemoryLayer> const&)>;

    explicit MemoryLayers(InstallationView const& installationView = {}) {
        using varnock::repository::DataSource;
        repository.setFileExportFactory(
            std::make_shared<
                varnock::repository::internal::sharing::ZORBELFileExportFactory const>());
        for (auto source : {DataSource::ZorbelInstall, DataSource::UserInstall, DataSource::Session,
                            DataSource::TargetRepositoryLegacy}) {
            layer[source] = newMemoryLayer();
            if (source == DataSource::ZorbelInstall && installationView) {
                repository.addDataContext(source, installationView(layer[source]));
            } else {
                repository.addDataContext(source, layer[source]);
            }
        }
    }

    // Puts the objects into a layer without a report; the installation layer is filled through
    // the layer itself, as the shipped data is, past any read-only view.
    void put(varnock::repository::DataSource source, std::vector<target::Object> const& objects) {
        if (source == varnock::repository::DataSource::ZorbelInstall) {
            layer[source]->add(objects, repository, quietTo(source));
        } else {
            repository.add(objects, quietTo(source));
        }
    }

    // The stored instance of an object equal to the given one.
    target::Object stored(target::Object const& object) const {
        return repository.get(object->getMetaClass(), object->getId());
    }

    varnock::repository::internal::TargetRepository repository;
    std::map<varnock::repository::DataSource, std::shared_ptr<ConcurrentMemoryLayer>> layer;
};

}  // namespace support
