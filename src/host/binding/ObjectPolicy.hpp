#pragma once

// Model objects across the host boundary. Elements go to the host announced under their own most
// derived class, each new host object holding one reference of its element; a list goes as an
// object array whose class the host settles, an empty list as an empty array of the declared
// class.

#include <cstddef>
#include <string>
#include <vector>

#include "kelvo/Interned.hpp"
#include "kelvo/KvsInterface.hpp"
#include "kelvo/KvsValue.hpp"
#include "kelvo/ObjectArrays.hpp"
#include "kelvo/factory/Marshaler.hpp"
#include "ormel/ModelElement.hpp"
#include "ormel/meta/Class.hpp"
#include "target/Data.hpp"
#include "target/Object.hpp"
#include "target/Processor.hpp"
#include "zx/Matrix.hpp"

namespace varnock::repository::internal::kx {

struct ObjectPolicy {};

// The host class name of a model class.
kelvo::internal::InternedId hostClassId(ormel::meta::Class const& cls);

// The element bound to element `index` of the array under the model class, as a handle with a
// reference of its own; null when unbound or of another class.
ormel::ModelElement boundElement(zxArray_tag const* array, std::size_t index,
                                 kelvo::internal::InternedId classId);

// Announces the element under its own class (the declared one for a null element) and gives a
// newly made host object its reference. A 1 x 1 array.
zxArray_tag* announceElement(ormel::ModelElement const& element,
                             kelvo::internal::InternedId declared);
// The same host object by itself.
kelvo::KvsInterfacePtr announceElementObject(ormel::ModelElement const& element,
                                             kelvo::internal::InternedId declared);

}  // namespace varnock::repository::internal::kx

namespace kelvo::factory {

template <>
struct Marshaler<varnock::repository::internal::kx::ObjectPolicy> {
    // Every element of the array as an object, null where unbound.
    template <class T>
    static T FromM(KvsValue const& slot) {
        using varnock::repository::internal::kx::boundElement;
        using varnock::repository::internal::kx::hostClassId;
        if constexpr (std::is_same_v<T, std::vector<target::Object>>) {
            std::vector<target::Object> objects;
            std::size_t const count = zxGetNumberOfElements(slot.array);
            objects.reserve(count);
            auto const id = hostClassId(target::Object::metaClass());
            for (std::size_t i = 0; i < count; ++i) {
                objects.emplace_back(boundElement(slot.array, i, id));
            }
            return objects;
        } else {
            // One meta class or processor: element 0, null for an empty array.
            if (slot.array == nullptr || zxIsEmpty(slot.array)) {
                return T();
            }
            ormel::ModelElement const element =
                boundElement(slot.array, 0, hostClassId(T::metaClass()));
            return element ? T(element) : T();
        }
    }

    template <class H>
    static void ToM(std::vector<H> const& elements, KvsValue& out, internal::InternedId declared) {
        if (elements.empty()) {
            out.array = omCreateKELVOEmpty(declared);
            return;
        }
        matrix::unique_array list(omCreateKELVOMatrix(1, elements.size(), heterogeneousId()));
        auto const nullClass =
            varnock::repository::internal::kx::hostClassId(ormel::ModelElement::metaClass());
        for (std::size_t i = 0; i < elements.size(); ++i) {
            omSetArrayElement(
                list.get(), i,
                varnock::repository::internal::kx::announceElementObject(elements[i], nullClass)
                    .get());
        }
        omSetClassOfHeterogeneousArray(list.get());
        out.array = list.release();
    }

    static void ToSingle(ormel::ModelElement const& element, KvsValue& out,
                         internal::InternedId declared) {
        out.array = varnock::repository::internal::kx::announceElement(element, declared);
    }

private:
    static internal::InternedId heterogeneousId();
};

using ObjectMarshaler = Marshaler<varnock::repository::internal::kx::ObjectPolicy>;

template <>
struct ArgumentTraits<std::vector<target::Object>> {
    static std::vector<target::Object> read(KvsValue const& slot) {
        return ObjectMarshaler::FromM<std::vector<target::Object>>(slot);
    }
    static void write(std::vector<target::Object> const& objects, KvsValue& out) {
        ObjectMarshaler::ToM(
            objects, out,
            varnock::repository::internal::kx::hostClassId(target::Object::metaClass()));
    }
};

template <>
struct ArgumentTraits<ormel::meta::Class> {
    static ormel::meta::Class read(KvsValue const& slot) {
        return ObjectMarshaler::FromM<ormel::meta::Class>(slot);
    }
};

template <>
struct ArgumentTraits<target::Data> {
    static void write(target::Data const& data, KvsValue& out) {
        ObjectMarshaler::ToSingle(
            data, out, varnock::repository::internal::kx::hostClassId(target::Data::metaClass()));
    }
};

template <>
struct ArgumentTraits<target::Object> {
    static void write(target::Object const& object, KvsValue& out) {
        ObjectMarshaler::ToSingle(
            object, out,
            varnock::repository::internal::kx::hostClassId(target::Object::metaClass()));
    }
};

}  // namespace kelvo::factory
