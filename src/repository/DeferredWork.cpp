/*
 * Counts the open scopes of each thread and keeps the work deferred in them, which runs when the
 * count returns to zero.
 */
#include "repository/DeferredWork.hpp"

#include <utility>
#include <vector>

namespace varnock::repository {

namespace {

struct Pending {
    int depth = 0;
    std::vector<std::function<void()>> work;
};

thread_local Pending pending;

}  // namespace

DeferredWork::Scope::Scope() {
    ++pending.depth;
}

DeferredWork::Scope::~Scope() {
    if (--pending.depth > 0) {
        return;
    }
    // Emptied before the run, so an item that opens a scope and defers more does not change the
    // list being walked.
    std::vector<std::function<void()>> const work = std::exchange(pending.work, {});
    for (std::function<void()> const& item : work) {
        // Caught per item, so a failure neither leaves the destructor nor stops the items after
        // it.
        try {
            item();
        } catch (...) {
        }
    }
}

bool DeferredWork::defer(std::function<void()> work) {
    if (pending.depth == 0) {
        return false;
    }
    pending.work.push_back(std::move(work));
    return true;
}

bool DeferredWork::scopeOpen() {
    return pending.depth > 0;
}

}  // namespace varnock::repository
