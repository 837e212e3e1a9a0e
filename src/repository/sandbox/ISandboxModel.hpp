#pragma once

#include <functional>

#include "ormel/meta/Class.hpp"
#include "target/Data.hpp"

namespace varnock::repository::internal {

// A scratch model outside the data layers: new objects that belong to no layer yet, and deep
// copies handed out instead of live layer objects.
class ISandboxModel {
public:
    // A new, initialised object of cls.
    virtual target::Data create(ormel::meta::Class const& cls) = 0;
    // The same, then fill run on it, as one change of the sandbox: nothing else enters the
    // sandbox from the new element to fill's last change. fill may use the sandbox again.
    virtual target::Data create(ormel::meta::Class const& cls,
                                std::function<void(target::Data&)> const& fill) = 0;
    // Destroys the top-level objects nobody else holds.
    virtual void clear() = 0;
    // A deep copy of data in the sandbox.
    virtual target::Data copy(target::Data const& data) = 0;
    virtual ~ISandboxModel() = default;
};

}  // namespace varnock::repository::internal
