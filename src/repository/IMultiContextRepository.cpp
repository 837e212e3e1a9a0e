/*
 * Supplies the default withContextReplaced, which raises the internal logic error for any
 * repository that does not override it.
 */
#include "repository/IMultiContextRepository.hpp"

#include <stdexcept>

#include "errors/InternalErrors.hpp"
#include "errors/Raise.hpp"

namespace varnock::repository::internal {

std::unique_ptr<IMultiContextRepository> IMultiContextRepository::withContextReplaced(
    DataSource /*source*/, std::shared_ptr<datacontext::IDataContext> /*replacement*/) const {
    raiseInternal<std::logic_error>(internal_errors::NonRecursiveNeedsTargetRepository);
}

}  // namespace varnock::repository::internal
