#pragma once

#include <map>
#include <memory>

#include "repository/IMultiContextRepository.hpp"
#include "repository/ReaderWriterLock.hpp"
#include "repository/datacontext/MemoryDataContext.hpp"
#include "repository/internal/TargetRepository.hpp"
#include "varnock/repository/DataSource.hpp"

namespace varnock::repository::datacontext {
class IDataContext;
class XmlDataContext;
}  // namespace varnock::repository::datacontext

namespace varnock::repository::subscribe {
class IListener;
class ISubscription;
}  // namespace varnock::repository::subscribe

namespace varnock::repository::internal {

// A file-backed layer: the XML reader and writer and an in-memory layer (without initializer),
// all over the same model.
std::shared_ptr<datacontext::XmlDataContext> makeXmlDataContext(
    datacontext::MemoryDataContext::FrozenModel frozenModel, std::u16string path);

// The one set of four data layers of the process, with the lock that every repository of the
// process takes and an embedded repository that loads the layers and carries the process-wide
// subscriptions. Made on first use and kept until the process ends.
class DataContextRegistry {
public:
    using DataContexts = std::map<DataSource, std::shared_ptr<datacontext::IDataContext>>;

    // Builds the registry on the first call; racing first callers wait for that one build. When
    // loading a layer fails (ParseError of a data file), the half-built registry is discarded, the
    // error passes to the caller, and the next call builds it again, files included.
    static DataContextRegistry& getInstance();

    DataContextRegistry(DataContextRegistry const&) = delete;
    DataContextRegistry& operator=(DataContextRegistry const&) = delete;

    // A new locking repository over the four layers, behind this registry's lock.
    std::unique_ptr<IMultiContextRepository> createRepository();

    // Subscribes the listener to every layer, in DataSource order, without the registry lock.
    std::shared_ptr<subscribe::ISubscription> subscribe(
        std::shared_ptr<subscribe::IListener> const& listener);

    // The four layers; the map does not change once the registry is built.
    DataContexts const& getDataContexts() const { return contexts; }

private:
    DataContextRegistry();
    ~DataContextRegistry();

    ReaderWriterLock lock;
    DataContexts contexts;
    TargetRepository repository;
};

}  // namespace varnock::repository::internal
