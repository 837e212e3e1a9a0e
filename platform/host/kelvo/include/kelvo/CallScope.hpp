#pragma once

#include <cstddef>

namespace kelvo {

// One call into the module on this thread. Until it ends, every host object whose native a lookup
// answered during it (KvsInterface::getBoundObject) stays bound: deleting one meanwhile marks it
// deleted at once, so that later calls are refused, and its native is released when the last call
// holding it returns. So a call in flight keeps its self and its object arguments alive, whichever
// thread deletes them. Scopes nest; each belongs to the thread that opened it.
class CallScope {
public:
    CallScope() noexcept;
    ~CallScope();
    CallScope(CallScope const&) = delete;
    CallScope& operator=(CallScope const&) = delete;

private:
    std::size_t first_;
};

}  // namespace kelvo
