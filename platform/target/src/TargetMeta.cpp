/*
 * Builds the runtime description of the product model, its enumerations, classes and properties,
 * and hands it out to the rest of the library. define() fills one TargetMeta in dependency order:
 * enumerations and classes first, then the properties whose types refer to them. meta() runs it
 * once and keeps the result, and the metaClass() functions, the metaEnum specialisations and
 * getModelClasses() read from that shared instance. Whichever of them is called first therefore
 * defines the whole model. A new class needs a field in TargetMeta, a definition in define(), its
 * own metaClass() and an entry in getModelClasses().
 */
#include "TargetMeta.hpp"

#include <memory>
#include <string>

#include "ormel/Value.hpp"
#include "ormel/meta/ClassDefinition.hpp"
#include "ormel/meta/MetaRegistry.hpp"
#include "ormel/meta/PropertyDefinition.hpp"
#include "target/Alias.hpp"
#include "target/Board.hpp"
#include "target/BuildMethod.hpp"
#include "target/DataType.hpp"
#include "target/DataTypes.hpp"
#include "target/FPGA.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/MetaEnum.hpp"
#include "target/ModelClasses.hpp"
#include "target/Processor.hpp"

namespace target::detail {
namespace {

using ormel::Value;
using ormel::meta::Class;
using ormel::meta::ClassDefinition;
using ormel::meta::PrimitiveKind;
using ormel::meta::Property;
using ormel::meta::PropertyDefinition;
using ormel::meta::Type;

Type primitive(PrimitiveKind kind) {
    return ormel::meta::MetaRegistry::getPrimitiveType(kind);
}

// The factory is set for abstract classes too, so ImplT must be default-constructible and must not
// be abstract in the C++ sense, even where isAbstract is true. Abstractness is recorded only in
// the definition.
template <class ImplT>
Class defineClass(std::u16string name, std::vector<Class> superclasses, bool isAbstract) {
    ClassDefinition definition;
    definition.qualifiedName = std::move(name);
    definition.superclasses = std::move(superclasses);
    definition.isAbstract = isAbstract;
    definition.factory = [] { return std::make_unique<ImplT>(); };
    return Class::create(definition);
}

// A contained child that host code does not assign: it is made by the initialiser.
PropertyDefinition child(std::u16string name, Type type) {
    PropertyDefinition definition = PropertyDefinition::single(std::move(name), std::move(type));
    definition.isComposite = true;
    // Reflective code tests this flag before it assigns: canHold() in NestedObjectsPlugin.cpp, for
    // one, passes over a property that is not settable, so it does not replace the child held
    // here.
    definition.isSettable = false;
    return definition;
}

TargetMeta define() {
    TargetMeta m;
    Type const string = primitive(PrimitiveKind::String);
    Type const integer = primitive(PrimitiveKind::Integer);
    Type const boolean = primitive(PrimitiveKind::Boolean);

    // The numbers must agree with the C++ enumerators, because defaults further down are made by
    // casting an enumerator to int and looking at it as a value of this enumeration.
    m.platform = ormel::meta::Enum::create(
        u"target.internal.compatibility.HardwareImplementationPlatform",
        {{u"None", 0}, {u"Generic", 1}, {u"Production", 2}, {u"Target", 3}});
    // Unlike the platform enumeration, this one and the rounding one start at 1, so 0 is not one
    // of their listed values and the properties of these types get an explicit default.
    m.endianess = ormel::meta::Enum::create(u"target.Endianess",
                                            {{u"Unspecified", 1}, {u"Big", 2}, {u"Little", 3}});
    m.rounding = ormel::meta::Enum::create(u"target.numerical.IntegerRounding",
                                           {{u"Undefined", 1}, {u"Zero", 2}, {u"Floor", 3}});

    // Superclass handles are copied out of m as each class is defined, so a base class has to be
    // assigned before the classes that name it. Moving m.object below m.alias, for example, would
    // pass a still unassigned handle.
    m.data = defineClass<Data::Impl>(u"target.Data", {}, true);
    m.object = defineClass<Object::Impl>(u"target.Object", {m.data}, true);
    m.alias = defineClass<Alias::Impl>(u"target.Alias", {m.object}, false);
    m.component =
        defineClass<physical::Component::Impl>(u"target.physical.Component", {m.object}, true);
    m.hardwareComponent = defineClass<compatibility::HardwareImplementationComponent::Impl>(
        u"target.internal.compatibility.HardwareImplementationComponent", {m.component}, true);
    // Processor and FPGA share the chain HardwareImplementationComponent, Component, Object, Data,
    // and so take on the properties added to those classes. Board derives from Component directly
    // and has no Platform, Vendor or Excluded.
    m.processor = defineClass<Processor::Impl>(u"target.Processor", {m.hardwareComponent}, false);
    m.fpga = defineClass<FPGA::Impl>(u"target.FPGA", {m.hardwareComponent}, false);
    m.languageImplementation = defineClass<LanguageImplementation::Impl>(
        u"target.LanguageImplementation", {m.object}, false);
    m.dataTypes = defineClass<DataTypes::Impl>(u"target.DataTypes", {m.data}, false);
    m.dataType = defineClass<DataType::Impl>(u"target.DataType", {m.data}, false);
    m.buildMethod = defineClass<BuildMethod::Impl>(u"target.BuildMethod", {m.object}, false);
    m.board = defineClass<Board::Impl>(u"target.Board", {m.component}, false);

    // The identifier is computed, never stored or written.
    PropertyDefinition id = PropertyDefinition::single(u"Id", string);
    id.isDerived = true;
    id.isReadOnly = true;
    // The primitive type is captured by value because the getter runs long after define() has
    // returned. An owner that is not an Object::Impl yields an empty string instead of a failed
    // cast.
    id.getter = [string](ormel::ModelElementImpl const& owner) {
        auto const* object = dynamic_cast<Object::Impl const*>(&owner);
        return Value::create(string, object != nullptr ? object->getId() : std::u16string());
    };
    m.objectId = m.object->addProperty(id);
    m.objectName = m.object->addProperty(PropertyDefinition::single(u"Name", string));

    m.aliasFor = m.alias->addProperty(PropertyDefinition::single(u"For", m.object));

    m.componentManufacturer =
        m.component->addProperty(PropertyDefinition::single(u"Manufacturer", string));

    // A new component starts as Generic, not as None, which is the entry with value 0.
    m.hardwarePlatform = m.hardwareComponent->addProperty(PropertyDefinition::single(
        u"Platform", m.platform,
        Value::create(m.platform,
                      static_cast<int>(compatibility::HardwareImplementationPlatform::Generic))));
    m.hardwareVendor =
        m.hardwareComponent->addProperty(PropertyDefinition::single(u"Vendor", string));
    m.hardwareExcluded = m.hardwareComponent->addProperty(
        PropertyDefinition::single(u"Excluded", boolean, Value::create(boolean, false)));

    m.processorLanguageImplementations = m.processor->addProperty(
        PropertyDefinition::many(u"LanguageImplementations", m.languageImplementation, false));
    m.processorAliasList =
        m.processor->addProperty(PropertyDefinition::many(u"AliasList", string, true));

    // One value serves as the default for the three sizes of a language implementation and for the
    // Size of a data type, so 0 is what a reader sees until a size has been set.
    Value const zero = Value::create(integer, 0);
    m.liDataTypes = m.languageImplementation->addProperty(child(u"DataTypes", m.dataTypes));
    m.liEnabledParams = m.languageImplementation->addProperty(
        PropertyDefinition::many(u"EnabledParams", string, true));
    m.liWordSize = m.languageImplementation->addProperty(
        PropertyDefinition::single(u"WordSize", integer, zero));
    m.liAtomicIntegerSize = m.languageImplementation->addProperty(
        PropertyDefinition::single(u"AtomicIntegerSize", integer, zero));
    m.liAtomicFloatSize = m.languageImplementation->addProperty(
        PropertyDefinition::single(u"AtomicFloatSize", integer, zero));
    m.liEndianess = m.languageImplementation->addProperty(PropertyDefinition::single(
        u"Endianess", m.endianess,
        Value::create(m.endianess, static_cast<int>(Endianess::Unspecified))));
    m.liIntegerDivisionRounding = m.languageImplementation->addProperty(PropertyDefinition::single(
        u"IntegerDivisionRounding", m.rounding,
        Value::create(m.rounding, static_cast<int>(numerical::IntegerRounding::Undefined))));
    m.liArithmeticSignedIntegerRightShift =
        m.languageImplementation->addProperty(PropertyDefinition::single(
            u"ArithmeticSignedIntegerRightShift", boolean, Value::create(boolean, false)));

    // The two arrays run in parallel: entry i of members receives the property named by entry i of
    // names, so index 4 ties dtSizeT to "SizeT". A new data type goes at the same position in
    // both, and the loop bound of 11 has to grow with them.
    Property* const members[] = {&m.dtChar,  &m.dtShort,    &m.dtInt,     &m.dtLong,
                                 &m.dtSizeT, &m.dtPtrDiffT, &m.dtPointer, &m.dtHalf,
                                 &m.dtFloat, &m.dtDouble,   &m.dtLongLong};
    char16_t const* const names[] = {u"Char",  u"Short",    u"Int",     u"Long",
                                     u"SizeT", u"PtrDiffT", u"Pointer", u"Half",
                                     u"Float", u"Double",   u"LongLong"};
    for (int i = 0; i < 11; ++i) {
        *members[i] = m.dataTypes->addProperty(child(names[i], m.dataType));
        // Keeps the same handles in a list, in the order of the arrays, so that code can walk the
        // data types without naming each field.
        m.dataTypeMembers.push_back(*members[i]);
    }
    // The container back-reference: read-only, computed from the containment.
    PropertyDefinition container =
        PropertyDefinition::single(u"LanguageImplementation", m.languageImplementation);
    container.isDerived = true;
    container.isReadOnly = true;
    container.isSettable = false;
    m.dtLanguageImplementation = m.dataTypes->addProperty(container);
    // Pairs the back-reference with LanguageImplementation.DataTypes. Both properties must exist
    // by now, which is why the link is made here and not where DataTypes is first added.
    m.dtLanguageImplementation->setOpposite(m.liDataTypes);

    // A fresh data type thus reads as supported with size 0; the two properties are independent,
    // and neither default implies the other.
    m.dataTypeSize = m.dataType->addProperty(PropertyDefinition::single(u"Size", integer, zero));
    m.dataTypeIsSupported = m.dataType->addProperty(
        PropertyDefinition::single(u"IsSupported", boolean, Value::create(boolean, true)));

    // Typed by Component, the common base, so processors, FPGAs and boards all conform to it. The
    // collection is declared unordered, so callers must not rely on the position of an entry.
    PropertyDefinition hardware = PropertyDefinition::many(u"SupportedHardware", m.component, true);
    hardware.isOrdered = false;
    m.buildMethodSupportedHardware = m.buildMethod->addProperty(hardware);

    m.boardProcessors =
        m.board->addProperty(PropertyDefinition::many(u"Processors", m.processor, false));
    // MainProcessor is a property of its own beside Processors; nothing in its definition ties its
    // value to an entry of that collection.
    m.boardMainProcessor =
        m.board->addProperty(PropertyDefinition::single(u"MainProcessor", m.processor));
    return m;
}

}  // namespace

// Initialisation of a local static happens once, even with several threads. define() must work on
// its own m and not call metaClass() or metaEnum(), since these come back here and re-entering the
// initialisation is undefined behaviour.
TargetMeta const& meta() {
    static TargetMeta const instance = define();
    return instance;
}

}  // namespace target::detail

namespace target {

// Here and in the functions below, the handle is returned by value from the shared instance, so
// repeated calls refer to the same class definition.
ormel::meta::Class Data::metaClass() {
    return detail::meta().data;
}
ormel::meta::Class Object::metaClass() {
    return detail::meta().object;
}
ormel::meta::Class Alias::metaClass() {
    return detail::meta().alias;
}
ormel::meta::Class physical::Component::metaClass() {
    return detail::meta().component;
}
ormel::meta::Class compatibility::HardwareImplementationComponent::metaClass() {
    return detail::meta().hardwareComponent;
}
ormel::meta::Class Processor::metaClass() {
    return detail::meta().processor;
}
ormel::meta::Class FPGA::metaClass() {
    return detail::meta().fpga;
}
ormel::meta::Class LanguageImplementation::metaClass() {
    return detail::meta().languageImplementation;
}
ormel::meta::Class DataTypes::metaClass() {
    return detail::meta().dataTypes;
}
ormel::meta::Class DataType::metaClass() {
    return detail::meta().dataType;
}
ormel::meta::Class BuildMethod::metaClass() {
    return detail::meta().buildMethod;
}
ormel::meta::Class Board::metaClass() {
    return detail::meta().board;
}

// Each specialisation ties a C++ enumeration to its runtime counterpart, so generic code can find
// the latter from the type alone.
template <>
ormel::meta::Enum metaEnum<compatibility::HardwareImplementationPlatform>() {
    return detail::meta().platform;
}
template <>
ormel::meta::Enum metaEnum<Endianess>() {
    return detail::meta().endianess;
}
template <>
ormel::meta::Enum metaEnum<numerical::IntegerRounding>() {
    return detail::meta().rounding;
}

// The list is built once and returned by reference, so callers may hold on to it. It is written
// out by hand: a class added to define() is missing here until it is listed.
std::vector<ormel::meta::Class> const& getModelClasses() {
    static std::vector<ormel::meta::Class> const classes = [] {
        detail::TargetMeta const& m = detail::meta();
        // Base classes stand before the classes derived from them, and abstract classes are
        // included. The last three entries are enumerations, so a caller that wants to create
        // instances has to filter the list.
        return std::vector<ormel::meta::Class>{m.data,
                                               m.object,
                                               m.alias,
                                               m.component,
                                               m.hardwareComponent,
                                               m.processor,
                                               m.fpga,
                                               m.languageImplementation,
                                               m.dataTypes,
                                               m.dataType,
                                               m.buildMethod,
                                               m.board,
                                               m.platform,
                                               m.endianess,
                                               m.rounding};
    }();
    return classes;
}

}  // namespace target
