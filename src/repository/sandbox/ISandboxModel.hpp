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
    // Runs change as one change of the sandbox, for work on objects already in it. change may use
    // the sandbox again, but must not wait for a repository or layer lock or a host machine: other
    // threads wait for the sandbox while they hold those.
    virtual void edit(std::function<void()> const& change) = 0;
    // Destroys the top-level objects nobody else holds.
    virtual void clear() = 0;
    // A deep copy of data in the sandbox.
    virtual target::Data copy(target::Data const& data) = 0;
    virtual ~ISandboxModel() = default;
};

}  // namespace varnock::repository::internal
