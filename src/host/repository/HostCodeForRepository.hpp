#pragma once

#include <memory>

#include "repository/LockHold.hpp"

namespace varnock::repository::internal::kx {

// Host code run for a predicate or a change callback: the request that runs it carries a lending
// of the requesting thread's holds (LockHold::Lending), and so does every request that such code
// makes in turn, on any machine. That code acts for threads inside repository calls that wait for
// it, and so does whatever else a machine runs while such a thread waits for a request on it
// (LockHold::Wait). It must not change a repository: the change would wait for their locks for
// ever, or, after a change, notify its own callback again. Nor may it wait for locks exclusively
// (a subscription, a new repository): threads that wait for it may hold them shared. Both are
// refused before anything waits, whatever other threads do meanwhile.
class HostCodeForRepository {
public:
    // std::system_error with resource_deadlock_would_occur, for a change or an exclusive wait,
    // when the calling thread runs host code for a predicate or a change callback, or code that
    // such code asked for, or runs on a machine's thread that a repository call waits for;
    // nothing otherwise.
    static void refuseExclusive();
};

}  // namespace varnock::repository::internal::kx
