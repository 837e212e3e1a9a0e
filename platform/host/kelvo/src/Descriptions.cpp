/*
 * Supplies the storage behind descriptions and the building of method signatures. Allocation
 * passes through a countdown that tests can arm to make one request fail; signatures are created
 * and released as a pair.
 */
#include <atomic>
#include <cstdlib>

#include "foundation/core/except/bad_alloc.hpp"
#include "kelvo/KvsInfo.hpp"
#include "kelvo/KvsMethodSignature.hpp"

namespace kelvo {

namespace {

std::atomic<long> allocationsBeforeFailure{-1};

bool shouldFail() {
    long left = allocationsBeforeFailure.load();
    // Negative means disarmed. Armed with 2, two allocations succeed, the third sees 0 and fails,
    // and the counter then rests at -1. A failed exchange reloads left, so each step is counted
    // once across threads.
    while (left >= 0) {
        if (allocationsBeforeFailure.compare_exchange_weak(left, left - 1)) {
            return left == 0;
        }
    }
    return false;
}

}  // namespace

void testing::failDescriptionAllocationAfter(long successes) {
    allocationsBeforeFailure.store(successes);
}

void* allocateDescription(std::size_t size) {
    void* storage = shouldFail() ? nullptr : std::calloc(size, 1);
    if (storage == nullptr) {
        throw foundation::core::except::bad_alloc();
    }
    return storage;
}

void utFree(void* storage) noexcept {
    std::free(storage);
}

KvsMethodSignature* KvsMethodSignature::createMethodSignature() {
    return new KvsMethodSignature;
}

void KvsMethodSignature::release() {
    delete this;
}

void KvsMethodSignature::addInputType(internal::InternedId type, bool optional) {
    inputs_.push_back(type);
    if (!optional) {
        // Counts inputs up to the last required one: a required input followed by an optional one
        // gives 1.
        required_ = inputs_.size();
    }
}

void KvsMethodSignature::setOutputType(internal::InternedId type) {
    output_ = type;
}

void KvsMethodSignature::setVariadic(bool variadic) {
    variadic_ = variadic;
}

}  // namespace kelvo
