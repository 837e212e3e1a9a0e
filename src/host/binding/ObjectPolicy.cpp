#include "host/binding/ObjectPolicy.hpp"

#include "kelvo/BindingRegistry.hpp"
#include "kelvo/KvsInterface.hpp"
#include "kelvo/ObjectArrays.hpp"
#include "zx/Array.hpp"
#include "zx/Matrix.hpp"

namespace varnock::repository::internal::kx {

kelvo::internal::InternedId hostClassId(ormel::meta::Class const& cls) {
    return kelvo::internal::makeInterned(cls->getNarrowName());
}

ormel::ModelElement boundElement(zxArray_tag const* array, std::size_t index,
                                 kelvo::internal::InternedId classId) {
    kelvo::KvsInterfacePtr const element = omGetArrayElement(array, index);
    void* native = element ? element->getBoundObject(classId) : nullptr;
    return ormel::ModelElement(static_cast<ormel::ModelElementImpl*>(native));
}

zxArray_tag* announceElement(ormel::ModelElement const& element,
                             kelvo::internal::InternedId declared) {
    ormel::ModelElementImpl* impl = element.get();
    auto const id = impl == nullptr ? declared : hostClassId(impl->getMetaClass());
    bool created = false;
    zxArray_tag* announced = kelvo::factory::basic::BindingRegistry::announce(impl, id, created);
    if (created && impl != nullptr) {
        impl->addReference();
    }
    return announced;
}

}  // namespace varnock::repository::internal::kx

namespace kelvo::factory {

void Marshaler<varnock::repository::internal::kx::ObjectPolicy>::writeList(
    std::vector<ormel::ModelElement> const& elements, KvsValue& out,
    internal::InternedId declared) {
    if (elements.empty()) {
        out.array = omCreateKELVOEmpty(declared);
        return;
    }
    matrix::unique_array list(omCreateKELVOMatrix(
        1, elements.size(), internal::makeInterned("zorbel.mixin.Heterogeneous")));
    auto const nullClass =
        varnock::repository::internal::kx::hostClassId(ormel::ModelElement::metaClass());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        matrix::unique_array const announced(
            varnock::repository::internal::kx::announceElement(elements[i], nullClass));
        omSetArrayElement(list.get(), i, omGetArrayElement(announced.get(), 0).get());
    }
    omSetClassOfHeterogeneousArray(list.get());
    out.array = list.release();
}

}  // namespace kelvo::factory
