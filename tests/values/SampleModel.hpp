#pragma once

// Small model classes of the tests' own, covering every kind of property the value readers,
// setters and queries meet.

#include <string>
#include <vector>

#include "ormel/Model.hpp"
#include "ormel/ModelElement.hpp"
#include "ormel/PrimitiveSequence.hpp"
#include "ormel/ReferenceCollection.hpp"
#include "ormel/Value.hpp"
#include "ormel/meta/Class.hpp"
#include "ormel/meta/Enum.hpp"
#include "target/Object.hpp"

namespace sample {

// "varnocktest.Color": Red 1, Green 2, Blue 3.
ormel::meta::Enum colorEnum();

// "varnocktest.Sample", a target::Object with, per primitive type, one single-valued property
// (Flag, I8, I16, I32, I64, U8, U16, U32, U64, Real, Text) and one ordered many-valued one (Flags,
// I8s, ..., Reals, Texts); UniqueI32s and UniqueTexts keep each value once; Color and Colors are
// of the enumeration; Ref and Refs refer to target objects. Derived oddities: PlainTexts (many,
// a plain sequence), OddSingle (single, a sequence value), NoCollection and NoReferences (many,
// collection values without collection object).
ormel::meta::Class sampleClass();
// "varnocktest.DerivedSample", derived from Sample.
ormel::meta::Class derivedClass();
// "varnocktest.Other", a target::Object unrelated to Sample, with a single Text.
ormel::meta::Class otherClass();
// "varnocktest.Note", a model element that is no target::Data, with a single Text.
ormel::meta::Class noteClass();

ormel::Model newModel();

// A new initialised element of cls in model.
ormel::ModelElement create(ormel::Model const& model, ormel::meta::Class const& cls);
target::Object createObject(ormel::Model const& model, ormel::meta::Class const& cls);

ormel::meta::Property property(ormel::ModelElement const& element, std::u16string const& name);
ormel::Value read(ormel::ModelElement const& element, std::u16string const& name);

// Writes one value typed by the property's own type.
template <class T>
void setSingle(ormel::ModelElement const& element, std::u16string const& name, T const& value) {
    auto const p = property(element, name);
    element.getImpl().set(p, ormel::Value::create(p->getType(), value),
                          ormel::ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS);
}

void setElement(ormel::ModelElement const& element, std::u16string const& name,
                ormel::ModelElement const& value);
void unset(ormel::ModelElement const& element, std::u16string const& name);

template <class T>
ormel::PrimitiveSequence<T>& sequence(ormel::ModelElement const& element,
                                      std::u16string const& name) {
    return element.getImpl().getSequence<T>(property(element, name));
}

template <class T>
void setSequence(ormel::ModelElement const& element, std::u16string const& name,
                 std::vector<T> const& items) {
    sequence<T>(element, name).assign(items);
}

template <class T>
std::vector<T> items(ormel::ModelElement const& element, std::u16string const& name) {
    return sequence<T>(element, name).getItems();
}

ormel::ReferenceCollection& references(ormel::ModelElement const& element,
                                       std::u16string const& name);

// The single value stored in a property, read through the framework.
template <class T>
T single(ormel::ModelElement const& element, std::u16string const& name) {
    return read(element, name).getValue<T>();
}

}  // namespace sample
