#pragma once

#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "errors/InternalErrors.hpp"
#include "errors/Raise.hpp"
#include "host/query/ConditionWrapper.hpp"
#include "kelvo/KvsMethodSignature.hpp"
#include "kelvo/KvsValue.hpp"
#include "values/get.hpp"
#include "varnock/query/Is.hpp"
#include "varnock/utilities/kx/IFunctionWrapper.hpp"
#include "varnock/values/Variant.hpp"

namespace varnock::repository::internal::kx {

// The tags of the host functions is and isNot.
struct Is {};
struct IsNot {};

// Compares a property value with a given value, converting the given value to the property's
// element type at every call: the property's type decides, never the given one. Monostate on
// either side is an internal error; a given value that does not convert is InvalidTypeCollection.
template <class Tag>
struct PropertyConditionVisitor {
    utilities::types::Variant const& given;

    bool operator()(std::monostate) const {
        raiseInternal<std::runtime_error>(internal_errors::EmptyVariant);
    }

    template <class T>
    bool operator()(std::vector<T>& property) const {
        auto const values = utilities::types::get<std::vector<T>>(given, u"input");
        if constexpr (std::is_same_v<Tag, Is>) {
            return query::Is<T>(values)(&property);
        } else {
            return query::IsNot<T>(values)(&property);
        }
    }
};

// The property condition over a copy of the given value. A null property pointer has no value to
// compare: is gives false and isNot true, as the typed conditions do.
template <class Tag>
PropertyCondition makePropertyCondition(utilities::types::Variant given) {
    return PropertyCondition([given = std::move(given)](utilities::types::Variant* property) {
        if (property == nullptr) {
            return std::is_same_v<Tag, IsNot>;
        }
        if (property->valueless_by_exception() || given.valueless_by_exception()) {
            throw std::bad_variant_access();
        }
        return std::visit(PropertyConditionVisitor<Tag>{given}, *property);
    });
}

// The package functions is and isNot: a new Condition over the host value given, which is
// converted but not checked; a value that cannot be compared fails when a query applies it.
template <class Tag>
class PropertyConditionFunction : public utilities::kx::IFunctionWrapper {
public:
    void defineSignature(kelvo::KvsMethodSignature* signature) override;
    void invoke(int& nlhs, kelvo::KvsValue* out, int nrhs,
                kelvo::KvsValue const* in) const override;

    // Owned by the caller until announced.
    static IConditionWrapper* getConditionWrapper(utilities::types::Variant value);
};

extern template class PropertyConditionFunction<Is>;
extern template class PropertyConditionFunction<IsNot>;

}  // namespace varnock::repository::internal::kx
