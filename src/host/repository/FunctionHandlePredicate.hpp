#pragma once

#include <memory>

#include "ormel/ModelElement.hpp"
#include "rhu/RHU.hpp"
#include "zx/Array.hpp"

namespace varnock::repository::internal::kx {

// Asks a host function handle about one element: one request {handle, element's host object} for
// one output, which must be a non-empty logical array; its first value is the answer. The handle
// is borrowed and must outlive the predicate.
class FunctionHandlePredicate {
public:
    FunctionHandlePredicate(std::shared_ptr<rhu::RHU> machine, zxArray_tag* handle)
        : machine(std::move(machine)), handle(handle) {}

    bool operator()(ormel::ModelElement element) const;

private:
    std::shared_ptr<rhu::RHU> machine;
    zxArray_tag* handle;
};

}  // namespace varnock::repository::internal::kx
