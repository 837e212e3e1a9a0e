#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "ormel/Value.hpp"
#include "ormel/meta/Property.hpp"
#include "target/Data.hpp"
#include "target/Object.hpp"
#include "varnock/model/foundation/TargetObjectTraversal.hpp"

namespace varnock::repository {

// Reports every reference, anywhere in a graph, to an object equal to one of the targets: the
// object met, the object holding the reference and the property. A target is never entered, and
// a root equal to a target is not walked.
class FindReferencesStrategy : public model::foundation::TargetObjectTraversal::Strategy {
public:
    using Callback =
        std::function<void(target::Object&, target::Data&, ormel::meta::Property const&)>;

    FindReferencesStrategy(std::vector<target::Object> const& targets, Callback callback);
    // Calls callback with the referenced object alone.
    FindReferencesStrategy(std::vector<target::Object> const& targets,
                           std::function<void(target::Object&)> callback);
    ~FindReferencesStrategy() override;

    bool visitTargetObject(target::Data const& root) override;
    bool beginTargetObject(target::Data const& object) override;
    bool endTargetObject(target::Data const& object) override;
    bool foundTargetObjectProperty(ormel::meta::Property const& property,
                                   ormel::Value const& value) override;
    bool foundPrimitiveProperty(ormel::meta::Property const& property,
                                ormel::Value const& value) override;
    bool foundPrimitiveCollectionProperty(ormel::meta::Property const& property,
                                          ormel::Value const& value) override;
    bool foundTargetObjectCollectionElement(ormel::meta::Property const& property,
                                            ormel::Value const& collection,
                                            target::Data const& element,
                                            std::uint64_t index) override;
    bool foundNonTargetObjectCollectionProperty(ormel::meta::Property const& property,
                                                ormel::Value const& value) override;

    // One met reference: answers whether the walk enters the referenced object.
    bool checkReference(target::Data const& referenced, ormel::meta::Property const& property);

private:
    // The first target equal to data, or null.
    target::Object const* findTarget(target::Data const& data) const;

    std::vector<target::Object> targets;
    Callback callback;
    std::deque<target::Data> objectPath;
};

}  // namespace varnock::repository
