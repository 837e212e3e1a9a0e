#pragma once

#include <memory>

#include "repository/DataSource.hpp"
#include "repository/ITargetRepository.hpp"
#include "target/Object.hpp"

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
};

}  // namespace varnock::repository::internal
