/*
 * Creates the wrapper over a new default-constructed record and returns it as a raw pointer.
 */
#include "host/repository/AddOptionsWrapper.hpp"

namespace varnock::repository::internal::kx {

AddOptionsWrapper::~AddOptionsWrapper() = default;

IAddOptionsWrapper* createAddOptionsWrapper() {
    return new AddOptionsWrapper(std::make_shared<AddOptions>());
}

}  // namespace varnock::repository::internal::kx
