#include "host/repository/HostCodeForRepository.hpp"

#include <system_error>

namespace varnock::repository::internal::kx {

void HostCodeForRepository::refuseExclusive() {
    // Ended or not: code still running once its lender stopped waiting is refused all the same.
    if (LockHold::Lending::anyActedFor()) {
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    }
}

}  // namespace varnock::repository::internal::kx
