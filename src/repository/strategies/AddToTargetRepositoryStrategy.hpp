#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "ormel/Model.hpp"
#include "ormel/Value.hpp"
#include "ormel/meta/Class.hpp"
#include "ormel/meta/Property.hpp"
#include "repository/any_of_base.hpp"
#include "repository/results/AddResult.hpp"
#include "target/Data.hpp"
#include "target/Object.hpp"
#include "varnock/model/foundation/CopyToORMELModelStrategy.hpp"
#include "varnock/model/foundation/TargetObjectCopyStrategy.hpp"
#include "varnock/repository/DataSource.hpp"

namespace varnock::repository::internal {

// Copies object graphs into a data context's model and classifies every target object it meets:
// new to the repository (Add), present and equal (Reference: not copied, the copy refers to the
// stored instance) or present and equal in a layer it should leave (Promote: copied like a new
// one). The copying itself is the library's copy strategy's.
class AddToTargetRepositoryStrategy : public model::foundation::CopyToORMELModelStrategy {
public:
    // The repository-side questions of the strategy.
    class IDataManager {
    public:
        // The repository's object of that class and identifier, empty when there is none.
        virtual target::Object getTargetObject(ormel::meta::Class const& cls,
                                               std::u16string const& id) = 0;
        // Whether existing should move to targetSource; stores the layer that holds it in
        // existingSource.
        virtual bool shouldPromote(target::Object const& existing, DataSource const& targetSource,
                                   DataSource& existingSource) = 0;
        virtual ~IDataManager() = default;
    };

    AddToTargetRepositoryStrategy(IDataManager* dataManager, DataSource targetSource,
                                  bool addHiddenAssociations);
    ~AddToTargetRepositoryStrategy() override;

    // Raises TargetDataTypeNotSupported for a root whose class declares a read-only property whose
    // opposite is composite.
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
    void setTargetModel(ormel::Model const& model) override;
    // Prepares the copy strategy for the next root; the results carry over.
    void reset() override;

    // Every result so far, over all roots, in the order met.
    std::vector<utilities::any_of_base<AddResult>> getResults() const;

private:
    // Records the result for data; answers the stored object to refer to for a Reference, else
    // an empty handle.
    target::Object classify(target::Data const& data);
    bool skipsHidden(ormel::meta::Property const& property) const;

    std::unique_ptr<model::foundation::TargetObjectCopyStrategy> copyStrategy;
    IDataManager* dataManager;
    DataSource targetSource;
    ormel::Model targetModel;
    bool addHiddenAssociations;
    std::vector<utilities::any_of_base<AddResult>> results;
    // The objects of the current root that are being copied. Met again (a cycle, or two paths to
    // one object) they are left to the copy strategy, which links the copy made already: looked
    // up, they would find their own half-made copy and count as a Reference, or as a conflict.
    std::unordered_set<ormel::ModelElementImpl const*> copying;
};

}  // namespace varnock::repository::internal
