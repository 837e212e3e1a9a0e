#pragma once

#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

#include "ormel/Value.hpp"
#include "ormel/meta/Property.hpp"
#include "target/Data.hpp"
#include "target/Object.hpp"
#include "varnock/foundation/utils/Uuid.hpp"
#include "varnock/model/foundation/TargetObjectTraversal.hpp"
#include "varnock/repository/ITargetRepository.hpp"

namespace varnock::repository::internal {

// Collects the repository's instance of every stored object that a graph reaches through
// properties, so that a remove can take associations along. An object the stop test refuses is
// neither collected nor entered.
class FindAssociatedObjectsStrategy : public model::foundation::TargetObjectTraversal::Strategy {
public:
    // stop is asked with the repository's instance of each met object, or an empty object.
    FindAssociatedObjectsStrategy(ITargetRepository* repository,
                                  std::function<bool(target::Object)> const& stop);
    ~FindAssociatedObjectsStrategy() override;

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

    // One met object: answers whether the walk enters it.
    bool visitAssociatedObject(target::Data const& data);
    // The collected instances, in the set's own order; the set is emptied.
    std::vector<target::Object> takeAssociatedObjects();

private:
    ITargetRepository* repository;
    std::function<bool(target::Object)> stop;
    std::unordered_set<target::Object, foundation::utils::Uuid::TargetHash> associated;
};

}  // namespace varnock::repository::internal
