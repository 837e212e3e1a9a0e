#include "varnock/repository/createTargetRepository.hpp"

#include <utility>

#include "repository/IMultiContextRepository.hpp"
#include "repository/internal/DataContextRegistry.hpp"
#include "repository/internal/TargetRepositoryDataProtectionProxy.hpp"
#include "repository/sandbox/SandboxModel.hpp"

namespace varnock::repository {

std::shared_ptr<ITargetRepository> createTargetRepository(bool protect) {
    std::shared_ptr<ITargetRepository> repository =
        internal::DataContextRegistry::getInstance().createRepository();
    if (protect) {
        return std::make_shared<internal::TargetRepositoryDataProtectionProxy>(
            std::move(repository), internal::getSharedSandboxModel());
    }
    return repository;
}

}  // namespace varnock::repository
