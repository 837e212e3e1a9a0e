#pragma once

#include <string>

#include "host/query/ConditionWrapper.hpp"
#include "kelvo/KvsMethodSignature.hpp"
#include "kelvo/KvsValue.hpp"
#include "ormel/ModelElement.hpp"
#include "varnock/query/Query.hpp"
#include "varnock/utilities/kx/IFunctionWrapper.hpp"

namespace varnock::repository::internal::kx {

// The package function where(propertyName, condition): an ElementQuery over every class that
// accepts an element when the condition accepts the value of its property of that name.
class Where : public utilities::kx::IFunctionWrapper {
public:
    void defineSignature(kelvo::KvsMethodSignature* signature) override;
    // The name must be one text (InvalidWherePropertyType otherwise); a condition argument that
    // holds no Condition object is refused like an invalid self. Either before a query is made.
    void invoke(int& nlhs, kelvo::KvsValue* out, int nrhs,
                kelvo::KvsValue const* in) const override;

    // Reads the named property of each element anew, as a property value, and hands it to the
    // condition, which the predicate keeps alive.
    query::Query<ormel::ModelElement> getWhereQuery(std::u16string const& propertyName,
                                                    IConditionWrapper* condition) const;
};

}  // namespace varnock::repository::internal::kx
