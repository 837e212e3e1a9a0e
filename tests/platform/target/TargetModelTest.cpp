#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TestModel.hpp"
#include "ormel/ReferenceCollection.hpp"
#include "ormel/meta/MetaRegistry.hpp"
#include "target/Alias.hpp"
#include "target/Board.hpp"
#include "target/BuildMethod.hpp"
#include "target/FPGA.hpp"
#include "target/MetaEnum.hpp"
#include "target/ModelClasses.hpp"
#include "target/Processor.hpp"
#include "target/testing/TestingModel.hpp"

namespace target::test {
namespace {

struct ClassRow {
    ormel::meta::Class (*metaClass)();
    char16_t const* qualifiedName;
    bool isAbstract;
};

TEST(TargetModel, ClassesHaveTheirNamesAndMarks) {
    ClassRow const rows[] = {
        {&Data::metaClass, u"target.Data", true},
        {&Object::metaClass, u"target.Object", true},
        {&Alias::metaClass, u"target.Alias", false},
        {&physical::Component::metaClass, u"target.physical.Component", true},
        {&compatibility::HardwareImplementationComponent::metaClass,
         u"target.internal.compatibility.HardwareImplementationComponent", true},
        {&Processor::metaClass, u"target.Processor", false},
        {&FPGA::metaClass, u"target.FPGA", false},
        {&LanguageImplementation::metaClass, u"target.LanguageImplementation", false},
        {&DataTypes::metaClass, u"target.DataTypes", false},
        {&DataType::metaClass, u"target.DataType", false},
        {&BuildMethod::metaClass, u"target.BuildMethod", false},
        {&Board::metaClass, u"target.Board", false},
    };
    for (ClassRow const& row : rows) {
        ormel::meta::Class cls = row.metaClass();
        SCOPED_TRACE(std::string(cls->getNarrowName()));
        EXPECT_EQ(cls->getQualifiedName(), row.qualifiedName);
        EXPECT_EQ(cls->isAbstract(), row.isAbstract);
        EXPECT_TRUE(cls->conformsTo(Data::metaClass()));
        EXPECT_FALSE(cls->isHidden());
    }
    EXPECT_EQ(Processor::metaClass()->getNarrowName(), "target.Processor");
    EXPECT_TRUE(Processor::metaClass()->conformsTo(
        compatibility::HardwareImplementationComponent::metaClass()));
    EXPECT_FALSE(DataType::metaClass()->conformsTo(Object::metaClass()));
    EXPECT_TRUE(testing::HiddenThing::metaClass()->isHidden());
    EXPECT_FALSE(testing::Note::metaClass()->conformsTo(Data::metaClass()));
}

TEST(TargetModel, IdIsDerivedReadOnlyAndOnlyOnObjects) {
    ormel::meta::Property id = Object::metaClass()->getProperty(u"Id");
    EXPECT_TRUE(id->isDerived());
    EXPECT_TRUE(id->isReadOnly());
    EXPECT_EQ(id->getType(),
              ormel::meta::MetaRegistry::getPrimitiveType(ormel::meta::PrimitiveKind::String));
    EXPECT_FALSE(DataType::metaClass()->findProperty(u"Id"));
    // The container back-reference is what the add strategy refuses as a root.
    ormel::meta::Property back = DataTypes::metaClass()->getProperty(u"LanguageImplementation");
    EXPECT_TRUE(back->isReadOnly());
    ASSERT_TRUE(back->hasOpposite());
    EXPECT_TRUE(back->getOpposite()->isComposite());
}

TEST(TargetModel, EnumerationsHaveTheCodesTheRepositoryUses) {
    ormel::meta::Enum platform = metaEnum<compatibility::HardwareImplementationPlatform>();
    EXPECT_EQ(platform->getNarrowName(),
              "target.internal.compatibility.HardwareImplementationPlatform");
    EXPECT_EQ(platform->findLiteral(3)->name, u"Target");
    EXPECT_EQ(platform->findLiteral(1)->name, u"Generic");
    EXPECT_EQ(metaEnum<Endianess>()->findLiteral(3)->name, u"Little");
    EXPECT_EQ(metaEnum<numerical::IntegerRounding>()->findLiteral(2)->name, u"Zero");
    EXPECT_TRUE(platform->isEnum());
}

struct IdRow {
    ormel::meta::Class (*metaClass)();
    char16_t const* manufacturer;  // null: not set
    char16_t const* name;
    char16_t const* id;
};

TEST(TargetModel, IdentifierFollowsNameAndManufacturer) {
    IdRow const rows[] = {
        {&Alias::metaClass, nullptr, u"", u""},
        {&Alias::metaClass, nullptr, u"alias", u"alias"},
        {&LanguageImplementation::metaClass, nullptr, u"li", u"li"},
        {&Processor::metaClass, nullptr, u"P", u"P"},
        {&Processor::metaClass, u"", u"P", u"P"},
        {&Processor::metaClass, u"ACME", u"", u""},
        {&Processor::metaClass, u"ACME", u"P", u"ACME->P"},
        {&FPGA::metaClass, u"ACME", u"F", u"ACME->F"},
        {&Board::metaClass, u"ACME", u"B", u"ACME->B"},
    };
    ormel::Model model = newModel();
    for (IdRow const& row : rows) {
        auto object = make<Object>(model, row.metaClass());
        object->setName(row.name);
        if (row.manufacturer != nullptr) {
            physical::Component(object)->setManufacturer(row.manufacturer);
        }
        EXPECT_EQ(object->getId(), row.id) << std::string(object->getMetaClass()->getNarrowName());
        // The derived property reads the same text.
        EXPECT_EQ(get(object, u"Id").getValue<std::u16string>(), row.id);
    }
}

TEST(TargetModel, LanguageImplementationInitialiserMakesDefaultDataTypes) {
    ormel::Model model = newModel();
    auto li = make<LanguageImplementation>(model, LanguageImplementation::metaClass());
    EXPECT_EQ(li->getEndianess(), Endianess::Unspecified);
    EXPECT_EQ(li->getIntegerDivisionRounding(), numerical::IntegerRounding::Undefined);
    EXPECT_EQ(li->getWordSize(), 0);
    EXPECT_FALSE(li->getArithmeticSignedIntegerRightShift());
    DataTypes types = li->getDataTypes();
    ASSERT_TRUE(types);
    EXPECT_EQ(types->getLanguageImplementation(), li);
    std::vector<DataType> const all = {
        types->getChar(),  types->getShort(),    types->getInt(),     types->getLong(),
        types->getSizeT(), types->getPtrDiffT(), types->getPointer(), types->getHalf(),
        types->getFloat(), types->getDouble(),   types->getLongLong()};
    for (DataType const& type : all) {
        ASSERT_TRUE(type);
        EXPECT_EQ(type->getSize(), 0);
        EXPECT_TRUE(type->isSupported());
    }
    // 1 LI + 1 DataTypes + 11 DataType, only the LI at top level.
    EXPECT_EQ(model->getElementCount(), 13U);
    EXPECT_EQ(model->getTopLevelElements().size(), 1U);

    // Running the initialiser again keeps the children it made.
    DataType const charType = types->getChar();
    li->initialize();
    EXPECT_EQ(li->getDataTypes()->getChar(), charType);
    EXPECT_EQ(model->getElementCount(), 13U);

    // A raw element has no children.
    LanguageImplementation raw(
        LanguageImplementation::metaClass()->instantiate(model, boost::uuids::nil_uuid()));
    EXPECT_FALSE(raw->getDataTypes());
}

TEST(TargetModel, InitialiserRunsOnEveryKindOfElement) {
    ormel::Model model = newModel();
    auto holder = make(model, testing::DefaultChildren::metaClass());
    ormel::ReferenceCollection& children = refs(holder, u"Children");
    ASSERT_EQ(children.size(), 1U);
    EXPECT_EQ(get(children[0], u"Value").getValue<int>(), 1);
    auto note = make(model, testing::Note::metaClass());  // not target data
    EXPECT_FALSE(note.implIf<Data::Impl>());
    // Declared defaults only; properties without one stay unset.
    auto all = make(model, testing::AllTypes::metaClass());
    EXPECT_EQ(get(all, u"Real").getValue<double>(), 1.5);
    EXPECT_EQ(get(all, u"Color").getValue<int>(), 1);
    EXPECT_FALSE(get(all, u"Flag").getValue<bool>());
    EXPECT_FALSE(get(all, u"Text").hasDatum());
    EXPECT_FALSE(get(all, u"I32").hasDatum());
}

TEST(TargetModel, HardwareComponentFields) {
    ormel::Model model = newModel();
    auto processor = make<Processor>(model, Processor::metaClass());
    auto fpga = make<FPGA>(model, FPGA::metaClass());
    EXPECT_EQ(processor->getPlatform(), compatibility::HardwareImplementationPlatform::Generic);
    EXPECT_FALSE(processor->isExcluded());
    processor->setManufacturer(u"ACME");
    fpga->setManufacturer(u"ACME");
    processor->setName(u"X");
    fpga->setName(u"X");
    processor->setPlatform(compatibility::HardwareImplementationPlatform::Target);
    EXPECT_EQ(processor->getPlatform(), compatibility::HardwareImplementationPlatform::Target);
    EXPECT_EQ(processor->getFallbackVendor(), u"ACME");
    EXPECT_EQ(fpga->getFallbackVendor(), u"ASIC/FPGA");
    EXPECT_EQ(processor->getOrderingText(), fpga->getOrderingText());
    EXPECT_EQ(processor->getVendor(), u"");
    processor->setVendor(u"Vendor");
    processor->setExcluded(true);
    EXPECT_EQ(processor->getVendor(), u"Vendor");
    EXPECT_TRUE(processor->isExcluded());
}

TEST(TargetModel, ProcessorCollections) {
    ormel::Model model = newModel();
    auto processor = make<Processor>(model, Processor::metaClass());
    EXPECT_FALSE(processor->hasHardwareImplementation());
    auto li = make<LanguageImplementation>(model, LanguageImplementation::metaClass());
    processor->getLanguageImplementationsMutable().append(li);
    EXPECT_TRUE(processor->hasHardwareImplementation());
    EXPECT_EQ(processor->getLanguageImplementations().front(), li);

    auto special = make<Processor>(model, testing::SpecialProcessor::metaClass());
    special->getLanguageImplementationsMutable().append(li);
    EXPECT_FALSE(special->hasHardwareImplementation());  // exact class only

    auto& aliases = processor->getAliasListMutable();
    aliases.append(u"a");
    aliases.append(u"b");
    aliases.append(u"a");
    EXPECT_EQ(processor->getAliasList().getItems(), (std::vector<std::u16string>{u"a", u"b"}));

    // A board keeps repeats; a build method names each component once.
    auto board = make<Board>(model, Board::metaClass());
    board->getProcessorsMutable().append(processor);
    board->getProcessorsMutable().append(processor);
    board->setMainProcessor(processor);
    EXPECT_EQ(board->getProcessors().size(), 2U);
    EXPECT_EQ(board->getMainProcessor(), processor);
    auto method = make<BuildMethod>(model, BuildMethod::metaClass());
    method->getSupportedHardwareMutable().append(processor);
    method->getSupportedHardwareMutable().append(processor);
    EXPECT_EQ(method->getSupportedHardware().size(), 1U);
    EXPECT_FALSE(method->getSupportedHardware().getCollection().isSequence());
}

TEST(TargetModel, AliasValidation) {
    ormel::Model model = newModel();
    auto alias = make<Alias>(model, Alias::metaClass());
    alias->setName(u"other");
    EXPECT_THROW(alias->validate(), std::invalid_argument);
    auto processor = make<Processor>(model, Processor::metaClass());
    alias->setFor(processor);
    EXPECT_EQ(alias->getFor(), processor);
    EXPECT_NO_THROW(alias->validate());
    alias->setFor(Object());
    EXPECT_FALSE(alias->getFor());
    EXPECT_NO_THROW(make<Data>(model, DataType::metaClass())->validate());
}

TEST(TargetModel, ImplAccessThroughAMismatchedHandleIsAnInternalFailure) {
    ormel::Model model = newModel();
    auto note = make(model, testing::Note::metaClass());
    EXPECT_THROW(Object(note)->getId(), std::logic_error);
    EXPECT_THROW(Data(note)->validate(), std::logic_error);
    auto type = make(model, DataType::metaClass());
    EXPECT_THROW(Processor(type)->getLanguageImplementations(), std::logic_error);
    EXPECT_THROW(Object()->getId(), std::logic_error);
}

TEST(TargetModel, ModelClassesAreRegisteredByName) {
    for (ormel::meta::Class const& cls : getModelClasses()) {
        EXPECT_EQ(ormel::meta::MetaRegistry::findType(cls->getQualifiedName()), cls);
    }
    for (ormel::meta::Class const& cls : testing::getTestingClasses()) {
        EXPECT_EQ(ormel::meta::MetaRegistry::findType(cls->getQualifiedName()), cls);
    }
}

}  // namespace
}  // namespace target::test

namespace target::test {
namespace {

TEST(TargetModel, ElementValuesPassTheChecksOfTheirClasses) {
    ormel::Model model = newModel();
    auto processor = make<Object>(model, Processor::metaClass());
    auto type = make<Data>(model, DataType::metaClass());
    auto note = make(model, testing::Note::metaClass());
    struct Row {
        ormel::Value value;
        bool data;
        bool object;
    };
    Row const rows[] = {
        {ormel::Value::createElement(processor, Object::metaClass()), true, true},
        {ormel::Value::createElement(type, Data::metaClass()), true, false},
        {ormel::Value::createElement(note, ormel::ModelElement::metaClass()), false, false},
        // Empty, typed by the declared class.
        {ormel::Value::createElement(Object(), Object::metaClass()), true, true},
        {ormel::Value::create(metaEnum<Endianess>(), 1), false, false},
    };
    for (Row const& row : rows) {
        EXPECT_EQ(row.value.isCompatible<Data>(), row.data);
        EXPECT_EQ(row.value.isCompatible<Object>(), row.object);
    }
    // Datum operations of the Data handle: identity and the element identifier's hash.
    ormel::Value const a = ormel::Value::createElement(Data(processor), Data::metaClass());
    ormel::Value const b = ormel::Value::createElement(Data(processor), Data::metaClass());
    EXPECT_TRUE(a == b);
    EXPECT_EQ(a.hash(), ormel::services::hashers::ORMELHasher{}(processor->getElementId()));
    EXPECT_EQ(a.getValue<Data>(), processor);
    EXPECT_FALSE(a == ormel::Value::createElement(type, Data::metaClass()));
}

}  // namespace
}  // namespace target::test
