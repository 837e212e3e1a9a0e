#pragma once

#include <memory>

#include "rhu/RHU.hpp"
#include "zx/Array.hpp"

namespace varnock::repository::internal::kx {

// Runs a host function handle with no outputs after each change it is told of. The request is
// made at once, on the thread that made the change; the wait for it comes after that thread has
// released the repositories' lock, so host code that the handle runs can read repositories. Its
// outputs and failures reach nobody; a request the machine refuses passes to the change.
class GlobalChangeCallback {
public:
    // Holds a host reference to the handle for as long as the callback (or a copy) lives.
    GlobalChangeCallback(std::shared_ptr<rhu::RHU> machine, zxArray_tag* handle);
    GlobalChangeCallback(GlobalChangeCallback const& other);
    GlobalChangeCallback& operator=(GlobalChangeCallback const&) = delete;
    ~GlobalChangeCallback();

    void operator()() const;

private:
    std::shared_ptr<rhu::RHU> machine;
    zxArray_tag* handle;
};

}  // namespace varnock::repository::internal::kx
