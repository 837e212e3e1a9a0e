#pragma once

#include "ormel/Model.hpp"
#include "varnock/model/foundation/TargetObjectTraversal.hpp"

namespace varnock::model::foundation {

// A strategy that copies what it is shown into another model.
class CopyToORMELModelStrategy : public TargetObjectTraversal::Strategy {
public:
    // The model copies are created in.
    virtual void setTargetModel(ormel::Model const& model) = 0;
    // Forgets the copies of the previous root; called before each root.
    virtual void reset() = 0;
};

}  // namespace varnock::model::foundation
