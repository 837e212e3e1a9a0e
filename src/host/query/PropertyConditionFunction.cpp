/*
 * Turns one host argument into a host Condition object: invoke converts the argument,
 * getConditionWrapper builds the condition and its wrapper, and the registry announces the
 * wrapper. The template bodies live here, so the two instantiations at the end supply what the
 * header declares extern.
 */
#include "host/query/PropertyConditionFunction.hpp"

#include <memory>
#include <utility>

#include "kelvo/BindingRegistry.hpp"
#include "kelvo/Interned.hpp"
#include "kelvo/factory/Marshaler.hpp"
#include "varnock/utilities/kx/KELVOTypeDispatch.hpp"

namespace varnock::repository::internal::kx {

template <class Tag>
void PropertyConditionFunction<Tag>::defineSignature(kelvo::KvsMethodSignature* signature) {
    signature->setOutputType(
        kelvo::internal::makeInterned("varnock.internal.repository.query.Condition scalar"));
    signature->addInputType(kelvo::internal::makeInterned("any"));
}

template <class Tag>
void PropertyConditionFunction<Tag>::invoke(int& nlhs, kelvo::KvsValue* out, int /*nrhs*/,
                                            kelvo::KvsValue const* in) const {
    nlhs = 1;
    std::unique_ptr<kelvo::factory::full::Wrappable> wrapper(
        getConditionWrapper(utilities::kx::KELVOTypeDispatch{}(in[0].array)));
    out[0].array = kelvo::factory::basic::BindingRegistry::announce(
        wrapper.get(), kelvo::internal::makeInterned(
                           kelvo::factory::HandleTraits<IConditionWrapper>::className()));
    // Only after announce has returned: until then the unique_ptr deletes the wrapper if announce
    // throws.
    wrapper.release();
}

template <class Tag>
IConditionWrapper* PropertyConditionFunction<Tag>::getConditionWrapper(
    utilities::types::Variant value) {
    // Copies value into the condition before the next line moves it away; in the other order the
    // condition would hold a moved-from variant.
    auto condition = std::make_shared<PropertyCondition>(makePropertyCondition<Tag>(value));
    auto shared = std::make_shared<utilities::types::Variant>(std::move(value));
    return new ConditionWrapper(condition, shared);
}

template class PropertyConditionFunction<Is>;
template class PropertyConditionFunction<IsNot>;

}  // namespace varnock::repository::internal::kx
