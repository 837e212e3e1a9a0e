/*
 * Builds a wrapper over a new RemoveOptions record and returns it as an owning raw pointer.
 */
#include "host/repository/RemoveOptionsWrapper.hpp"

namespace varnock::repository::internal::kx {

RemoveOptionsWrapper::~RemoveOptionsWrapper() = default;

IRemoveOptionsWrapper* createRemoveOptionsWrapper() {
    return new RemoveOptionsWrapper(std::make_shared<RemoveOptions>());
}

}  // namespace varnock::repository::internal::kx
