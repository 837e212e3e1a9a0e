#include "host/repository/HostCodeForRepository.hpp"

#include <system_error>

namespace varnock::repository::internal::kx {

namespace {

[[noreturn]] void refuse() {
    throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
}

std::shared_ptr<HostCodeForRepository const> hostCode() {
    return std::dynamic_pointer_cast<HostCodeForRepository const>(rhu::RequestContext::current());
}

}  // namespace

std::shared_ptr<HostCodeForRepository const> const& HostCodeForRepository::of(Caller caller) {
    static auto const predicate = std::make_shared<HostCodeForRepository const>(Caller::Predicate);
    static auto const callback =
        std::make_shared<HostCodeForRepository const>(Caller::ChangeCallback);
    return caller == Caller::Predicate ? predicate : callback;
}

void HostCodeForRepository::refuseChange() {
    if (hostCode()) {
        refuse();
    }
}

void HostCodeForRepository::refuseExclusiveWait() {
    auto const context = hostCode();
    if (context && context->caller == Caller::Predicate) {
        refuse();
    }
}

}  // namespace varnock::repository::internal::kx
