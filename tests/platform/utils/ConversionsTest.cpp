#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

#include "../target/TestModel.hpp"
#include "ormel/ReferenceCollection.hpp"
#include "ormel/meta/MetaRegistry.hpp"
#include "target/Board.hpp"
#include "target/ModelClasses.hpp"
#include "target/Processor.hpp"
#include "target/testing/TestingModel.hpp"
#include "varnock/utilities/ormel/Conversions.hpp"
#include "varnock/utilities/types/TypeToName.hpp"

namespace varnock::utilities::ormel {
namespace {

using Conversions = varnock::utilities::ormel::Conversions;

std::vector<::ormel::meta::Class> concreteClasses() {
    std::vector<::ormel::meta::Class> classes;
    for (auto const& list : {target::getModelClasses(), target::testing::getTestingClasses()}) {
        for (::ormel::meta::Class const& cls : list) {
            if (!cls->isAbstract() && !cls->isEnum()) {
                classes.push_back(cls);
            }
        }
    }
    return classes;
}

TEST(Conversions, PartiallyQualifiedNamesRoundTripForEveryConcreteClass) {
    std::set<std::u16string> names;
    for (::ormel::meta::Class const& cls : concreteClasses()) {
        std::u16string const name = Conversions::getPartiallyQualifiedName(cls);
        EXPECT_FALSE(name.starts_with(u"target."));
        EXPECT_EQ(Conversions::getMetaClassFromString(name, u"target."), cls);
        EXPECT_TRUE(names.insert(name).second) << "two classes share a name";
    }
    EXPECT_TRUE(names.contains(u"Board"));
    EXPECT_TRUE(names.contains(u"testing.Board"));
    EXPECT_TRUE(names.contains(u"testing.alt.Board"));
    EXPECT_EQ(Conversions::getPartiallyQualifiedName(
                  target::compatibility::HardwareImplementationComponent::metaClass()),
              u"internal.compatibility.HardwareImplementationComponent");
}

TEST(Conversions, ClassLookupAcceptsThePrefixedFormAndRefusesOtherNames) {
    EXPECT_EQ(Conversions::getMetaClassFromString(u"target.Processor", u"target."),
              target::Processor::metaClass());
    EXPECT_EQ(Conversions::getMetaClassFromString(u"Object", u"target."),
              target::Object::metaClass());
    for (char16_t const* name : {u"", u"processor", u"NoSuchClass", u"Endianess", u"target."}) {
        EXPECT_THROW(Conversions::getMetaClassFromString(name, u"target."), std::invalid_argument);
    }
}

TEST(Conversions, CastsShareTheElementsInOrderWithoutClassTest) {
    ::ormel::Model model = target::test::newModel();
    auto board = target::test::make(model, target::Board::metaClass());
    auto p = target::test::make(model, target::Processor::metaClass());
    auto note = target::test::make(model, target::testing::Note::metaClass());
    auto& processors = target::test::refs(board, u"Processors");
    processors.add(p);
    processors.add(p);
    std::vector<target::Data> const data =
        Conversions::castCollectionToVector<target::Data>(processors);
    ASSERT_EQ(data.size(), 2U);
    EXPECT_EQ(data[0], p);
    EXPECT_EQ(data[1], p);
    std::vector<target::Object> const objects =
        Conversions::castTargetToType<target::Object>(std::vector<::ormel::ModelElement>{note, p});
    ASSERT_EQ(objects.size(), 2U);
    EXPECT_EQ(objects[0], note);
}

TEST(TypeToName, StandardTypesHaveTheirRegistryNames) {
    using ::ormel::meta::PrimitiveKind;
    std::pair<PrimitiveKind, char16_t const*> const rows[] = {
        {PrimitiveKind::Boolean, u"Boolean"},
        {PrimitiveKind::Integer8, u"Integer8"},
        {PrimitiveKind::UnlimitedNatural, u"UnlimitedNatural"},
        {PrimitiveKind::Real, u"Real"},
        {PrimitiveKind::String, u"String"},
    };
    for (auto const& [kind, name] : rows) {
        EXPECT_EQ(types::TypeToName::get(::ormel::meta::MetaRegistry::getPrimitiveType(kind)),
                  name);
    }
    EXPECT_EQ(types::TypeToName::get(target::Processor::metaClass()), u"target.Processor");
    EXPECT_EQ(types::TypeToName::get(::ormel::meta::Type()), u"");
}

}  // namespace
}  // namespace varnock::utilities::ormel
