#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "varnock/Api.hpp"

namespace varnock::repository::query::detail {

// One node of a joined predicate: a leaf holding a predicate, or the and / or of two nodes. A
// node never changes once made, so every join that holds it shares it: joining copies nothing,
// and a join keeps its operands alive whoever else lets them go. A null node stands for the
// empty predicate, which fails with std::bad_function_call when it is reached.
class VARNOCK_REPOSITORY_API PredicateNode {
public:
    enum class Join { None, And, Or };

    using Pointer = std::shared_ptr<PredicateNode const>;

    PredicateNode(Join join, Pointer left, Pointer right)
        : join_(join), left_(std::move(left)), right_(std::move(right)) {}
    PredicateNode(PredicateNode const&) = delete;
    PredicateNode& operator=(PredicateNode const&) = delete;
    // Lets the operands go one at a time rather than nested, so that destroying a chain of any
    // length takes no stack frame per join.
    ~PredicateNode();

    Join join() const { return join_; }
    PredicateNode const* left() const { return left_.get(); }
    PredicateNode const* right() const { return right_.get(); }

protected:
    PredicateNode() = default;

private:
    Join join_ = Join::None;
    Pointer left_;
    Pointer right_;
};

// A leaf over arguments of type A.
template <class A>
class PredicateLeaf final : public PredicateNode {
public:
    explicit PredicateLeaf(std::function<bool(A)> predicate) : predicate(std::move(predicate)) {}

    std::function<bool(A)> const predicate;
};

template <class A, class F>
PredicateNode::Pointer makeLeaf(F&& predicate) {
    return std::make_shared<PredicateLeaf<A>>(std::function<bool(A)>(std::forward<F>(predicate)));
}

inline PredicateNode::Pointer join(PredicateNode::Join how, PredicateNode::Pointer const& left,
                                   PredicateNode::Pointer const& right) {
    return std::make_shared<PredicateNode>(how, left, right);
}

// The joins whose left operand is being asked. Most predicates are a few joins deep, so the
// first ones live on the stack and asking them allocates nothing.
class PendingJoins {
public:
    bool empty() const { return size == 0; }

    void push(PredicateNode const* node) {
        if (size < near.size()) {
            near[size] = node;
        } else {
            far.push_back(node);
        }
        ++size;
    }

    PredicateNode const* pop() {
        --size;
        if (size < near.size()) {
            return near[size];
        }
        PredicateNode const* node = far.back();
        far.pop_back();
        return node;
    }

private:
    std::array<PredicateNode const*, 32> near{};
    std::vector<PredicateNode const*> far;
    std::size_t size = 0;
};

// Asks the tree about argument as the nested form l(x) && r(x) or l(x) || r(x) would, leaf by
// leaf from the left, the right operand only when the left one does not settle the join; but in
// a loop, so that a chain of any depth takes no stack frame per join.
template <class A>
bool evaluate(PredicateNode const* node, A& argument) {
    using Join = PredicateNode::Join;
    if (node != nullptr && node->join() == Join::None) {
        return static_cast<PredicateLeaf<A> const*>(node)->predicate(std::move(argument));
    }
    PendingJoins pending;
    for (;;) {
        while (node != nullptr && node->join() != Join::None) {
            pending.push(node);
            node = node->left();
        }
        if (node == nullptr) {
            throw std::bad_function_call();
        }
        bool const value = static_cast<PredicateLeaf<A> const*>(node)->predicate(argument);
        // The value settles each pending join it decides (an and by false, an or by true); the
        // first one it does not decide has the value of its right operand, asked next.
        for (;;) {
            if (pending.empty()) {
                return value;
            }
            PredicateNode const* const waiting = pending.pop();
            if (value != (waiting->join() == Join::Or)) {
                node = waiting->right();
                break;
            }
        }
    }
}

}  // namespace varnock::repository::query::detail
