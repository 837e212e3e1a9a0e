#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

#include "ormel/Model.hpp"
#include "varnock/model/foundation/CopyToORMELModelStrategy.hpp"

namespace varnock::model::foundation {

// Deep copy of a graph of target data into the target model.
//
// Copies are raw elements of the originals' exact classes (no initialiser), so composite
// collections get no default children twice; every reported property that is neither derived nor
// read-only is copied. A composite child's copy is placed in its owner copy's property; the copy
// of a referenced object is made top-level and referenced. The owner copy is linked to a new copy
// before the walk enters it, and an original met again within one root is linked to its existing
// copy and not entered again. Collections of other elements are deep-copied, enumeration lists
// copied by value. The strategy commits nothing: it writes into the target model inside whatever
// transaction its caller holds, and it is not thread-safe (nor is writing the model).
class TargetObjectCopyStrategy : public CopyToORMELModelStrategy {
public:
    TargetObjectCopyStrategy() = default;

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

    void setTargetModel(ormel::Model const& model) override;
    void reset() override;

    // The copy of the object whose properties are being reported; empty outside an object.
    target::Data getCurrentObjectCopy() const;
    // The copy of the last root; empty before the first root and after reset.
    target::Data getObjectCopy() const;

private:
    // The copy of original, made now when there is none yet (second: whether it is new).
    std::pair<ormel::ModelElement, bool> copyOf(ormel::ModelElement const& original);
    ormel::ModelElementImpl& current() const;

    ormel::Model targetModel_;
    target::Data rootCopy_;
    std::vector<target::Data> stack_;
    // Original to copy; the original's handle is kept so that its address stays its own.
    std::unordered_map<ormel::ModelElementImpl const*,
                       std::pair<ormel::ModelElement, ormel::ModelElement>>
        copies_;
};

}  // namespace varnock::model::foundation
