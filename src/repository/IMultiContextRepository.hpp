#pragma once

#include <memory>

#include "target/Object.hpp"
#include "varnock/repository/DataSource.hpp"
#include "varnock/repository/ITargetRepository.hpp"

namespace varnock::repository::datacontext {
class IDataContext;
}

namespace varnock::repository::internal {

// A repository over several data contexts, one per data source. Data contexts and strategies
// reach the repository through this interface. One owned through a shared_ptr can be kept alive
// by what it hands out (export jobs).
class IMultiContextRepository : public ITargetRepository,
                                public std::enable_shared_from_this<IMultiContextRepository> {
public:
    ~IMultiContextRepository() override = default;
    virtual void addDataContext(DataSource const& source,
                                std::shared_ptr<datacontext::IDataContext> context) = 0;
    virtual bool isReadOnly(DataSource const& source) const = 0;
    virtual DataSource getDataSource(target::Object const& object) const = 0;

    // A copy of this repository whose entry for source is replacement, which must wrap the same
    // innermost context as that entry: a concurrent context that holds its own lock hands it
    // down so that lookups in its layer skip that lock. Raises the internal logic error unless
    // the repository supports it.
    virtual std::unique_ptr<IMultiContextRepository> withContextReplaced(
        DataSource source, std::shared_ptr<datacontext::IDataContext> replacement) const;
};

}  // namespace varnock::repository::internal
