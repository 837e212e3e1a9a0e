/*
 * Builds a benchmark repository whose layers live in memory. The constructor hands the repository
 * its lock, then gives it one layer per data source and keeps that layer and its model in maps
 * under the same key, so a benchmark can still reach both. Only the ZorbelInstall layer is filled
 * here.
 */
#pragma once

// A repository shaped as the process builds it: the shared lock, four layers each behind its
// concurrent wrapper, the installation layer filled with the generated data.

#include <map>
#include <memory>

#include "repository/ReaderWriterLock.hpp"
#include "repository/internal/ConcurrentRepository.hpp"
#include "repository/internal/TargetRepository.hpp"
#include "support/FrozenModels.hpp"
#include "support/MemoryLayers.hpp"
#include "support/TargetData.hpp"

namespace bench {

using varnock::repository::DataSource;

struct GeneratedRepository {
    explicit GeneratedRepository(long n) {
        repository = std::make_unique<varnock::repository::ConcurrentRepository>(
            std::make_unique<varnock::repository::internal::TargetRepository>());
        repository->setDataProtectionProvider(&lock);
        for (auto source : {DataSource::ZorbelInstall, DataSource::UserInstall, DataSource::Session,
                            DataSource::TargetRepositoryLegacy}) {
            auto frozen = support::newFrozenModel();
            // Taken before the pair is moved into the data context, as frozen must not be read
            // after that.
            models[source] = frozen.first;
            layers[source] = std::make_shared<support::ConcurrentMemoryLayer>(
                std::make_shared<varnock::repository::datacontext::MemoryDataContext>(
                    std::move(frozen)));
            repository->addDataContext(source, layers[source]);
        }
        // For n = 1000 this makes 454 processors, 454 language implementations, 46 boards and 46
        // aliases.
        layers[DataSource::ZorbelInstall]->edit(
            [&] { fillInstallation(models[DataSource::ZorbelInstall], n); });
    }

    // Declared first and so destroyed last: the repository holds a pointer to it.
    varnock::repository::internal::ReaderWriterLock lock;
    std::map<DataSource, ormel::Model> models;
    std::map<DataSource, std::shared_ptr<support::ConcurrentMemoryLayer>> layers;
    std::unique_ptr<varnock::repository::ConcurrentRepository> repository;
};

}  // namespace bench
