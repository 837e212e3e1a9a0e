#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "ormel/Model.hpp"
#include "ormel/ModelElement.hpp"
#include "ormel/io/ElementId.hpp"
#include "ormel/meta/Class.hpp"

namespace ormel::io {

// Resolves a reference the file makes to an element of cls (the referenced
// element's exact class, as written) named by id. It may answer an element of
// any model, or an empty handle, which leaves the reference unset.
using IdentifierProcessor =
    std::function<ModelElement(Model const& model, meta::Class const& cls, ElementId const& id)>;

// Options of the XML reader.
class ParseCustomizer {
public:
    ParseCustomizer() = default;

    // Every reference whose written class is cls or one of its subclasses is
    // resolved by processor, whatever else the file says about the element.
    // Registering a class again replaces its processor; with several
    // matching classes the first registered wins.
    void registerIdentifierProcessor(meta::Class const& cls, IdentifierProcessor processor);

    // The processor for references to elements of cls, or null.
    IdentifierProcessor const* findIdentifierProcessor(meta::Class const& cls) const noexcept;

private:
    std::vector<std::pair<meta::Class, IdentifierProcessor>> processors_;
};

}  // namespace ormel::io
