/*
 * Links native model elements to host objects while keeping their reference counts balanced. Going
 * in, a host array element is resolved to its bound native element and returned as a counted
 * handle. Going out, an element is announced under the interned name of its own meta class, and a
 * reference is added only when that made a new host object.
 */
#include "host/binding/ObjectPolicy.hpp"

#include <unordered_map>

#include "kelvo/BindingRegistry.hpp"
#include "kelvo/KvsInterface.hpp"
#include "kelvo/ObjectArrays.hpp"
#include "zx/Array.hpp"
#include "zx/Matrix.hpp"

namespace varnock::repository::internal::kx {

namespace {

// Meta classes live for the whole process, so their interned names can be kept per thread.
kelvo::internal::InternedId hostClassIdOf(ormel::meta::ClassImpl const& cls) {
    thread_local std::unordered_map<ormel::meta::ClassImpl const*, kelvo::internal::InternedId>
        known;
    // One lookup serves both cases: the name is interned only the first time this thread meets the
    // class, and later calls return the stored id.
    auto [entry, added] = known.try_emplace(&cls, nullptr);
    if (added) {
        entry->second = kelvo::internal::makeInterned(cls.getNarrowName());
    }
    return entry->second;
}

void takeReference(void* native) {
    static_cast<ormel::ModelElementImpl*>(native)->addReference();
}

}  // namespace

kelvo::internal::InternedId hostClassId(ormel::meta::Class const& cls) {
    return hostClassIdOf(cls.getImpl());
}

ormel::ModelElement boundElement(zxArray_tag const* array, std::size_t index,
                                 kelvo::internal::InternedId classId) {
    kelvo::KvsInterfacePtr const element = omGetArrayElement(array, index);
    // The reference is taken under the bindings' lock, before a delete can drop the host
    // object's, which may be the element's last.
    void* native = element ? element->acquireBoundObject(classId, &takeReference) : nullptr;
    // The false keeps the handle from counting again: it adopts the reference takeReference has
    // just added. With nothing bound, native is null and so is the handle.
    return ormel::ModelElement(static_cast<ormel::ModelElementImpl*>(native), false);
}

namespace {

// A null element has no meta class to ask, so only then does the declared class decide.
kelvo::internal::InternedId classIdOf(ormel::ModelElement const& element,
                                      kelvo::internal::InternedId declared) {
    ormel::ModelElementImpl* impl = element.get();
    return impl == nullptr ? declared : hostClassIdOf(impl->getMetaClassImpl());
}

// A newly made host object owns one reference of its element.
void giveReference(ormel::ModelElement const& element, bool created) {
    // An existing host object already owns its reference. Announcing one element twice, with the
    // second call finding the first object, must add one reference, not two; the extra one would
    // keep the element alive for good.
    if (created && element) {
        element.get()->addReference();
    }
}

}  // namespace

zxArray_tag* announceElement(ormel::ModelElement const& element,
                             kelvo::internal::InternedId declared) {
    bool created = false;
    zxArray_tag* announced = kelvo::factory::basic::BindingRegistry::announce(
        element.get(), classIdOf(element, declared), created);
    // Has to follow the announcement, which is what sets created.
    giveReference(element, created);
    return announced;
}

kelvo::KvsInterfacePtr announceElementObject(ormel::ModelElement const& element,
                                             kelvo::internal::InternedId declared) {
    bool created = false;
    kelvo::KvsInterfacePtr announced = kelvo::factory::basic::BindingRegistry::announceObject(
        element.get(), classIdOf(element, declared), created);
    giveReference(element, created);
    return announced;
}

}  // namespace varnock::repository::internal::kx

namespace kelvo::factory {

internal::InternedId Marshaler<varnock::repository::internal::kx::ObjectPolicy>::heterogeneousId() {
    static internal::InternedId const id = internal::makeInterned("zorbel.mixin.Heterogeneous");
    return id;
}

}  // namespace kelvo::factory
