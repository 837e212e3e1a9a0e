#pragma once

#include <cstdint>
#include <memory>

#include "ormel/Value.hpp"
#include "ormel/meta/Property.hpp"
#include "target/Data.hpp"

namespace varnock::model::foundation {

// Walks the graph of target data reachable from a root and tells a strategy, object by object and
// property by property, what it finds; the strategy's answers decide where the walk goes.
//
// Order: an entered object's primitive and enumeration properties come before its element-valued
// ones; within each group the properties of the most general class come first, and each class's
// own by name. An element is entered at most once per execute, so walks over cyclic graphs end;
// the found... call for a second meeting is still made. Exceptions of the strategy leave execute
// at once. The walk keeps its own stack, so the depth of a graph is bounded by memory, not by the
// thread's stack.
class TargetObjectTraversal {
public:
    class Strategy {
    public:
        virtual ~Strategy();

        // The root, once per execute; false ends the walk of this root before anything else.
        virtual bool visitTargetObject(target::Data const& object) = 0;
        // True leaves the property of owner unreported. Skips derived properties and container
        // back-references (properties whose opposite is composite); hidden ones are reported.
        virtual bool skipProperty(ormel::meta::Property const& property, target::Data const& owner);
        virtual bool beginTargetObject(target::Data const& object) = 0;
        virtual bool endTargetObject(target::Data const& object) = 0;
        // A single-valued property holding target data (only reported when it holds some); true
        // enters that data before the next property.
        virtual bool foundTargetObjectProperty(ormel::meta::Property const& property,
                                               ormel::Value const& value) = 0;
        // A single-valued primitive or enumeration property, set or not.
        virtual bool foundPrimitiveProperty(ormel::meta::Property const& property,
                                            ormel::Value const& value) = 0;
        // A many-valued primitive property, also when it is empty.
        virtual bool foundPrimitiveCollectionProperty(ormel::meta::Property const& property,
                                                      ormel::Value const& value) = 0;
        // A collection of target data as a whole, before its elements; false skips the elements.
        // Answers true.
        virtual bool foundTargetObjectCollectionPublicProperty(
            ormel::meta::Property const& property, ormel::Value const& value);
        // Each element of a collection of target data, in order, with its 0-based index; true
        // enters the element before the next one.
        virtual bool foundTargetObjectCollectionElement(ormel::meta::Property const& property,
                                                        ormel::Value const& collection,
                                                        target::Data const& element,
                                                        std::uint64_t index) = 0;
        // A many-valued property whose items are not target data (enumeration values, elements of
        // other classes).
        virtual bool foundNonTargetObjectCollectionProperty(ormel::meta::Property const& property,
                                                            ormel::Value const& value) = 0;
    };

    // The strategy keeps its state across execute calls; the traversal never resets it.
    explicit TargetObjectTraversal(std::shared_ptr<Strategy> strategy);

    // Walks the graph of root, which may be any element.
    void execute(target::Data const& root);

private:
    std::shared_ptr<Strategy> strategy_;
};

}  // namespace varnock::model::foundation
