#include "varnock/query/PredicateTree.hpp"

#include <new>

namespace varnock::repository::query::detail {

namespace {

// The operands that the outermost node destructor running on this thread lets go of in turn.
thread_local std::vector<PredicateNode::Pointer>* releasing = nullptr;

void release(PredicateNode::Pointer& node) noexcept {
    if (!node) {
        return;
    }
    try {
        releasing->push_back(std::move(node));
    } catch (std::bad_alloc const&) {
        // Nothing was moved; this one operand then goes nested.
        node.reset();
    }
}

}  // namespace

PredicateNode::~PredicateNode() {
    if (!left_ && !right_) {
        return;
    }
    if (releasing != nullptr) {
        release(left_);
        release(right_);
        return;
    }
    std::vector<Pointer> pending;
    releasing = &pending;
    release(left_);
    release(right_);
    while (!pending.empty()) {
        // The last owner's reset runs that node's destructor, which hands its operands here.
        Pointer next = std::move(pending.back());
        pending.pop_back();
        next.reset();
    }
    releasing = nullptr;
}

}  // namespace varnock::repository::query::detail
