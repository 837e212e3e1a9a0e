#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "ormel/Model.hpp"
#include "ormel/Value.hpp"
#include "ormel/meta/Property.hpp"
#include "target/Data.hpp"
#include "target/Object.hpp"
#include "varnock/model/foundation/TargetObjectTraversal.hpp"

namespace varnock::repository::internal {

// Names the nested objects of a new object that have no identifier yet: the first object met
// with a given prefix gets the bare prefix, the next ones the prefix, a blank and 2, 3, ... in
// the order of the walk. The root is never named. Made for one create call.
//
// Only objects of the scope model (the model the root lives in) are named and entered: a new
// object may refer to objects stored in a data layer, which must neither be renamed behind the
// layer's back nor read without its lock.
class GenerateIdStrategy : public model::foundation::TargetObjectTraversal::Strategy {
public:
    using NamePrefix = std::function<std::u16string(target::Object&)>;

    // An empty scope names objects of every model.
    explicit GenerateIdStrategy(NamePrefix namePrefix, ormel::Model scope = {});
    ~GenerateIdStrategy() override;

    bool visitTargetObject(target::Data const& object) override;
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

    // Names one object when it is a target object without identifier. Answers whether the walk
    // goes on into the object: true unless it lies outside the scope.
    bool generateName(target::Data const& data);

private:
    bool inScope(target::Data const& data) const;

    NamePrefix namePrefix;
    std::unordered_map<std::u16string, unsigned> counters;
    ormel::Model scope;
};

}  // namespace varnock::repository::internal
