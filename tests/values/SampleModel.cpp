/*
 * Builds the tests' classes, enumeration and models through the framework's own definition calls,
 * and gives short access to properties by name. Each class or enumeration lives in a
 * function-local static, so the first call defines it and later calls return the same handle. The
 * element helpers look a property up in the class of the element they are given; reading and
 * writing then go through the reflective get and set with public access.
 */
#include "SampleModel.hpp"

#include <boost/uuid/nil_generator.hpp>

#include "ormel/DefaultWorkQueueFactory.hpp"
#include "ormel/ModelConstellation.hpp"
#include "ormel/meta/ClassDefinition.hpp"
#include "ormel/meta/MetaRegistry.hpp"
#include "ormel/meta/PropertyDefinition.hpp"

namespace sample {

namespace {

using ormel::meta::Class;
using ormel::meta::Property;
using ormel::meta::PropertyDefinition;
using ormel::meta::Type;

Type primitive(char16_t const* name) {
    return ormel::meta::internal::getPrimitiveTypeFromMetaRegistry(name);
}

void addSingle(Class const& cls, std::u16string name, Type type) {
    cls->addProperty(PropertyDefinition::single(std::move(name), std::move(type)));
}

void addMany(Class const& cls, std::u16string name, Type type, bool unique = false) {
    cls->addProperty(PropertyDefinition::many(std::move(name), std::move(type), unique));
}

// The value comes from getter instead of a write, so the property is marked both derived and
// read-only. upper is 1 for a single value or unbounded for many; nothing here compares the
// getter's answer with it.
void addDerived(Class const& cls, std::u16string name, Type type, std::uint32_t upper,
                std::function<ormel::Value(ormel::ModelElementImpl const&)> getter) {
    PropertyDefinition definition;
    definition.name = std::move(name);
    definition.type = std::move(type);
    definition.upper = upper;
    definition.isDerived = true;
    definition.isReadOnly = true;
    definition.getter = std::move(getter);
    cls->addProperty(definition);
}

Class defineSample() {
    ormel::meta::ClassDefinition definition;
    definition.qualifiedName = u"varnocktest.Sample";
    definition.superclasses = {target::Object::metaClass()};
    Class cls = Class::create(definition);
    // One row makes two properties of the same registry type: {I32, I32s, Integer} adds the single
    // I32 and the many-valued I32s, both of type Integer. The two 32-bit types carry no width in
    // their registry names: Integer and UnlimitedNatural.
    struct Primitive {
        char16_t const* single;
        char16_t const* many;
        char16_t const* registryName;
    };
    for (auto const& p :
         {Primitive{u"Flag", u"Flags", u"Boolean"}, Primitive{u"I8", u"I8s", u"Integer8"},
          Primitive{u"I16", u"I16s", u"Integer16"}, Primitive{u"I32", u"I32s", u"Integer"},
          Primitive{u"I64", u"I64s", u"Integer64"}, Primitive{u"U8", u"U8s", u"UInteger8"},
          Primitive{u"U16", u"U16s", u"UInteger16"},
          Primitive{u"U32", u"U32s", u"UnlimitedNatural"},
          Primitive{u"U64", u"U64s", u"UInteger64"}, Primitive{u"Real", u"Reals", u"Real"},
          Primitive{u"Text", u"Texts", u"String"}}) {
        addSingle(cls, p.single, primitive(p.registryName));
        addMany(cls, p.many, primitive(p.registryName));
    }
    // Same types as I32s and Texts but with unique set, so a test can write one input to both
    // kinds and compare.
    addMany(cls, u"UniqueI32s", primitive(u"Integer"), true);
    addMany(cls, u"UniqueTexts", primitive(u"String"), true);
    addSingle(cls, u"Color", colorEnum());
    addMany(cls, u"Colors", colorEnum());
    addSingle(cls, u"Ref", target::Object::metaClass());
    addMany(cls, u"Refs", target::Object::metaClass());

    addDerived(
        cls, u"PlainTexts", primitive(u"String"), ormel::meta::unbounded,
        [](ormel::ModelElementImpl const&) {
            return ormel::Value::createSequence<std::u16string>(primitive(u"String"), {u"a", u"b"});
        });
    // upper is 1, yet the getter answers a sequence holding 7, so code that goes by the property's
    // bounds meets a value of another shape.
    addDerived(cls, u"OddSingle", primitive(u"Integer"), 1, [](ormel::ModelElementImpl const&) {
        return ormel::Value::createSequence<int>(primitive(u"Integer"), {7});
    });
    addDerived(cls, u"NoCollection", primitive(u"Integer"), ormel::meta::unbounded,
               [](ormel::ModelElementImpl const& owner) {
                   // The null argument stands where the collection object would be, so the value
                   // calls itself a sequence while holding none. The owner's handle is built from
                   // a non-const pointer, hence the cast.
                   return ormel::Value::createCollection(
                       primitive(u"Integer"), ormel::Value::sequenceKind, nullptr,
                       ormel::ModelElement(const_cast<ormel::ModelElementImpl*>(&owner)));
               });
    addDerived(cls, u"NoReferences", target::Object::metaClass(), ormel::meta::unbounded,
               [](ormel::ModelElementImpl const& owner) {
                   return ormel::Value::createCollection(
                       target::Object::metaClass(), ormel::Value::sequenceKind, nullptr,
                       ormel::ModelElement(const_cast<ormel::ModelElementImpl*>(&owner)));
               });
    return cls;
}

// superclasses may be empty; noteClass uses that to get a class outside the target::Object
// hierarchy.
Class defineSimple(char16_t const* qualifiedName, std::vector<Class> superclasses) {
    ormel::meta::ClassDefinition definition;
    definition.qualifiedName = qualifiedName;
    definition.superclasses = std::move(superclasses);
    Class cls = Class::create(definition);
    addSingle(cls, u"Text", primitive(u"String"));
    return cls;
}

}  // namespace

ormel::meta::Enum colorEnum() {
    // The numbers are what a Color property stores: Green is written and read as the integer 2.
    static ormel::meta::Enum const color =
        ormel::meta::Enum::create(u"varnocktest.Color", {{u"Red", 1}, {u"Green", 2}, {u"Blue", 3}});
    return color;
}

Class sampleClass() {
    static Class const cls = defineSample();
    return cls;
}

Class derivedClass() {
    static Class const cls = [] {
        ormel::meta::ClassDefinition definition;
        definition.qualifiedName = u"varnocktest.DerivedSample";
        // Calling sampleClass() here defines the base first when nothing has asked for it yet.
        definition.superclasses = {sampleClass()};
        return Class::create(definition);
    }();
    return cls;
}

Class otherClass() {
    static Class const cls = defineSimple(u"varnocktest.Other", {target::Object::metaClass()});
    return cls;
}

Class noteClass() {
    static Class const cls = defineSimple(u"varnocktest.Note", {});
    return cls;
}

ormel::Model newModel() {
    return ormel::Model::create(boost::uuids::nil_uuid(), ormel::ModelConstellation{},
                                ormel::DefaultWorkQueueFactory{});
}

ormel::ModelElement create(ormel::Model const& model, Class const& cls) {
    auto element = cls->instantiate(model, boost::uuids::nil_uuid());
    // initialize() is a separate step after instantiate(), done here so that callers never hold an
    // element without it.
    element->initialize();
    return element;
}

target::Object createObject(ormel::Model const& model, Class const& cls) {
    return target::Object(create(model, cls));
}

Property property(ormel::ModelElement const& element, std::u16string const& name) {
    return element->getMetaClassImpl().getProperty(name);
}

ormel::Value read(ormel::ModelElement const& element, std::u16string const& name) {
    return element->get(property(element, name),
                        ormel::ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS);
}

void setElement(ormel::ModelElement const& element, std::u16string const& name,
                ormel::ModelElement const& value) {
    auto const p = property(element, name);
    // The value is typed by the property, not by the element's own class: an Other put into Ref is
    // written as a target.Object value.
    element->set(p, ormel::Value::createElement(value, p->getType()),
                 ormel::ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS);
}

void unset(ormel::ModelElement const& element, std::u16string const& name) {
    auto const p = property(element, name);
    // The empty value is made from the property as a whole, not just its type, and takes the same
    // set() path as a real one.
    element->set(p, ormel::Value::createEmptyValue(p),
                 ormel::ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS);
}

ormel::ReferenceCollection& references(ormel::ModelElement const& element,
                                       std::u16string const& name) {
    // Hands out the collection itself, so adding to it changes the element.
    return element->getReferences(property(element, name));
}

}  // namespace sample
