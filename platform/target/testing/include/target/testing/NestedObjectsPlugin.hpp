#pragma once

#include <cstddef>

#include "ormel/meta/Class.hpp"
#include "varnock/plugins/creation/service/ITargetCreationPlugin.hpp"

namespace target::testing {

// A creation plug-in that adds nested objects without identifiers: it makes count initialised
// objects of childClass in the object's model, puts the first into the object's first assignable
// single-valued, not hidden property that can hold it and appends the others to its first such
// collection that can (property order: general class first, then by name). Objects for which no
// property is found are not made.
class NestedObjectsPlugin : public varnock::plugins::creation::service::ITargetCreationPlugin {
public:
    NestedObjectsPlugin(ormel::meta::Class childClass, std::size_t count);

    bool apply(target::Data& object) override;

private:
    ormel::meta::Class childClass_;
    std::size_t count_;
};

}  // namespace target::testing
