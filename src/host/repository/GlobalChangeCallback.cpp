#include "host/repository/GlobalChangeCallback.hpp"

#include <utility>

#include "host/repository/HostCall.hpp"
#include "host/repository/HostCodeForRepository.hpp"
#include "repository/DeferredWork.hpp"

namespace varnock::repository::internal::kx {

GlobalChangeCallback::GlobalChangeCallback(std::shared_ptr<rhu::RHU> machine, zxArray_tag* handle)
    : machine(std::move(machine)), handle(handle) {
    intrusive_ptr_add_ref(handle);
}

GlobalChangeCallback::GlobalChangeCallback(GlobalChangeCallback const& other)
    : machine(other.machine), handle(other.handle) {
    intrusive_ptr_add_ref(handle);
}

GlobalChangeCallback::~GlobalChangeCallback() {
    intrusive_ptr_release(handle);
}

void GlobalChangeCallback::operator()() const {
    // A change waits only once it has released its locks, so its host code is lent none of them;
    // called outside a change, the caller waits with what it holds, and lends it.
    bool const deferred = DeferredWork::scopeOpen();
    auto const lending = std::make_shared<LockHold::Lending const>(
        deferred ? LockHold::Lending::Lends::NoHolds : LockHold::Lending::Lends::TheseHolds);
    // Recorded as this thread's wait from the request on, also while the wait is deferred: the
    // change waits once it has released its locks.
    auto const request = std::make_shared<HostCall::Request>(
        *machine, "feval", rhu::RHU::Arguments{handle}, 0, lending);
    if (!request->future().valid()) {
        throw boost::future_uninitialized();
    }
    // The handle must outlive the request even when the core drops this callback meanwhile.
    intrusive_ptr_add_ref(handle);
    std::shared_ptr<zxArray_tag> const held(handle,
                                            [](zxArray_tag* h) { intrusive_ptr_release(h); });
    auto wait = [request, held, lending] {
        LockHold::Lending::Ending const ending(*lending);
        HostCall::awaitDone(request->future());
    };
    if (!DeferredWork::defer(wait)) {
        wait();
    }
}

}  // namespace varnock::repository::internal::kx
