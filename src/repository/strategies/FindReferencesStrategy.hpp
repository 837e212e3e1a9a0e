#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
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

    struct KeyHash {
        std::size_t operator()(
            std::pair<ormel::meta::ClassImpl const*, std::u16string> const& key) const noexcept;
    };

    std::vector<target::Object> targets;
    // The targets by exact class and identifier, in their order: equal objects are of one class
    // with equal names and manufacturers, so of one identifier, and only those are compared.
    // Empty when a target is an empty handle, which then fails every comparison as before.
    std::unordered_map<std::pair<ormel::meta::ClassImpl const*, std::u16string>,
                       std::vector<std::size_t>, KeyHash>
        byIdentity;
    bool compareAll = false;
    Callback callback;
    std::deque<target::Data> objectPath;
};

}  // namespace varnock::repository
