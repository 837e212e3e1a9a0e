#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "TestModel.hpp"
#include "ormel/ReferenceCollection.hpp"
#include "target/BuildMethod.hpp"
#include "target/FPGA.hpp"
#include "target/Processor.hpp"
#include "target/testing/TestingModel.hpp"

namespace target::test {
namespace {

// A holder named "h" whose Part is processor "ACME->p" and whose Items are two functions; a
// change can be applied before the holder is returned.
struct Graph {
    ormel::ModelElement holder;
    Processor part;
    std::vector<ormel::ModelElement> items;
};

Graph buildHolder(ormel::Model const& model) {
    Graph g;
    g.holder = make(model, testing::Holder::metaClass());
    Object(g.holder)->setName(u"h");
    set(g.holder, u"HiddenText", std::u16string(u"secret"));
    g.part = make<Processor>(model, Processor::metaClass());
    g.part->setName(u"p");
    g.part->setManufacturer(u"ACME");
    setRef(g.holder, u"Part", g.part);
    for (char16_t const* name : {u"f1", u"f2"}) {
        auto item = make<Object>(model, testing::Function::metaClass());
        item->setName(name);
        refs(g.holder, u"Items").add(item);
        g.items.push_back(item);
    }
    return g;
}

struct EqualityRow {
    char const* change;
    std::function<void(Graph&, ormel::Model const&)> apply;
    bool equal;
};

TEST(Equality, ComparesVisibleContentOnly) {
    EqualityRow const rows[] = {
        {"nothing", [](Graph&, ormel::Model const&) {}, true},
        {"name", [](Graph& g, ormel::Model const&) { Object(g.holder)->setName(u"other"); }, false},
        {"hidden text",
         [](Graph& g, ormel::Model const&) { set(g.holder, u"HiddenText", std::u16string(u"x")); },
         true},
        {"hidden reference",
         [](Graph& g, ormel::Model const&) { setRef(g.holder, u"HiddenRef", g.part); }, true},
        {"hidden collection",
         [](Graph& g, ormel::Model const&) { refs(g.holder, u"HiddenItems").add(g.part); }, true},
        {"reference target with another identifier",
         [](Graph& g, ormel::Model const&) { g.part->setName(u"q"); }, false},
        {"reference target of another class with the same identifier",
         [](Graph& g, ormel::Model const& m) {
             auto fpga = make<FPGA>(m, FPGA::metaClass());
             fpga->setName(u"p");
             fpga->setManufacturer(u"ACME");
             setRef(g.holder, u"Part", fpga);
         },
         false},
        {"reference target's other values",
         [](Graph& g, ormel::Model const&) { g.part->setVendor(u"changed"); }, true},
        {"reference unset",
         [](Graph& g, ormel::Model const& m) {
             g.holder->set(property(g.holder, u"Part"),
                           ormel::Value::createEmptyValue(property(g.holder, u"Part")),
                           publicAccess);
             (void)m;
         },
         false},
        {"sequence order",
         [](Graph& g, ormel::Model const&) {
             auto& items = refs(g.holder, u"Items");
             items.clear();
             items.add(g.items[1]);
             items.add(g.items[0]);
         },
         false},
    };
    for (EqualityRow const& row : rows) {
        SCOPED_TRACE(row.change);
        ormel::Model left = newModel();
        ormel::Model right = newModel();
        Graph a = buildHolder(left);
        Graph b = buildHolder(right);
        row.apply(b, right);
        EXPECT_EQ(Data(a.holder)->equalTo(Data(b.holder)), row.equal);
        EXPECT_EQ(Data(b.holder)->equalTo(Data(a.holder)), row.equal);
    }
}

TEST(Equality, ClassNullAndIdentity) {
    ormel::Model model = newModel();
    auto processor = make<Processor>(model, Processor::metaClass());
    auto special = make<Processor>(model, testing::SpecialProcessor::metaClass());
    processor->setName(u"p");
    special->setName(u"p");
    EXPECT_TRUE(processor->equalTo(processor));
    EXPECT_FALSE(processor->equalTo(special));
    EXPECT_FALSE(processor->equalTo(Data()));
}

TEST(Equality, CompositeChildrenRecursivelyAndSetsWithoutOrder) {
    ormel::Model model = newModel();
    auto left = make<LanguageImplementation>(model, LanguageImplementation::metaClass());
    auto right = make<LanguageImplementation>(model, LanguageImplementation::metaClass());
    EXPECT_TRUE(left->equalTo(right));
    right->getDataTypes()->getHalf()->setSize(16);
    EXPECT_FALSE(left->equalTo(right));
    left->getDataTypes()->getHalf()->setSize(16);
    EXPECT_TRUE(left->equalTo(right));
    right->getEnabledParamsMutable().append(u"x");
    EXPECT_FALSE(left->equalTo(right));

    auto p = make<Processor>(model, Processor::metaClass());
    auto f = make<FPGA>(model, FPGA::metaClass());
    p->setName(u"p");
    f->setName(u"f");
    auto first = make<BuildMethod>(model, BuildMethod::metaClass());
    auto second = make<BuildMethod>(model, BuildMethod::metaClass());
    first->getSupportedHardwareMutable().append(p);
    first->getSupportedHardwareMutable().append(f);
    second->getSupportedHardwareMutable().append(f);
    second->getSupportedHardwareMutable().append(p);
    EXPECT_TRUE(first->equalTo(second));
    second->getSupportedHardwareMutable().getCollection().remove(f);
    EXPECT_FALSE(first->equalTo(second));
}

TEST(Equality, PrimitiveSequencesByValueInOrder) {
    ormel::Model model = newModel();
    auto a = make<Data>(model, testing::AllTypes::metaClass());
    auto b = make<Data>(model, testing::AllTypes::metaClass());
    a->getSequence<int>(property(a, u"I32s")).assign({1, 2});
    b->getSequence<int>(property(b, u"I32s")).assign({2, 1});
    EXPECT_FALSE(a->equalTo(b));
    b->getSequence<int>(property(b, u"I32s")).assign({1, 2});
    EXPECT_TRUE(a->equalTo(b));
}

TEST(CopyFrom, DeepCopiesChildrenIntoItsOwnModel) {
    ormel::Model sourceModel = newModel();
    ormel::Model model = newModel();
    auto source = make<LanguageImplementation>(sourceModel, LanguageImplementation::metaClass());
    source->setName(u"li");
    source->getDataTypes()->getInt()->setSize(32);
    source->getEnabledParamsMutable().append(u"LargestAtomicInteger");
    source->setEndianess(Endianess::Little);

    auto copy = make<LanguageImplementation>(model, LanguageImplementation::metaClass());
    DataTypes const ownTypes = copy->getDataTypes();
    copy->copyFrom(source);
    EXPECT_TRUE(copy->equalTo(source));
    EXPECT_EQ(copy->getDataTypes()->getInt()->getSize(), 32);
    EXPECT_NE(copy->getDataTypes(), source->getDataTypes());
    EXPECT_EQ(copy->getDataTypes()->getInt()->getModel(), model);
    EXPECT_EQ(source->getDataTypes()->getInt()->getSize(), 32);  // the source is unchanged
    // The default children were filled in place: nothing stray is left in the model.
    EXPECT_EQ(copy->getDataTypes(), ownTypes);
    EXPECT_EQ(model->getElementCount(), 13U);
    EXPECT_EQ(model->getTopLevelElements().size(), 1U);
}

TEST(CopyFrom, ReplacedCompositeChildrenLeaveNothingBehind) {
    ormel::Model sourceModel = newModel();
    ormel::Model model = newModel();
    auto source = make(sourceModel, testing::DefaultChildren::metaClass());
    refs(source, u"Children").add(make(sourceModel, testing::Detail::metaClass()));
    auto target = make(model, testing::DefaultChildren::metaClass());
    ormel::ModelElement const defaultChild = refs(target, u"Children")[0];
    Data(target)->copyFrom(Data(source));
    ormel::ReferenceCollection const& children = refs(target, u"Children");
    ASSERT_EQ(children.size(), 2U);
    EXPECT_EQ(get(children[0], u"Value").getValue<int>(), 1);
    EXPECT_EQ(get(children[1], u"Value").getValue<int>(), 0);
    EXPECT_EQ(children[0]->getModel(), model);
    EXPECT_TRUE(defaultChild->isDestroyed());
    EXPECT_EQ(model->getElementCount(), 3U);
    EXPECT_TRUE(Data(target)->equalTo(Data(source)));
}

TEST(CopyFrom, TakesSharedPropertiesOfAnotherClassAndKeepsReferences) {
    ormel::Model model = newModel();
    auto fpga = make<FPGA>(model, FPGA::metaClass());
    fpga->setName(u"chip");
    fpga->setManufacturer(u"ACME");
    fpga->setPlatform(compatibility::HardwareImplementationPlatform::Production);
    auto processor = make<Processor>(model, Processor::metaClass());
    processor->copyFrom(fpga);
    EXPECT_EQ(processor->getId(), u"ACME->chip");
    EXPECT_EQ(processor->getPlatform(), compatibility::HardwareImplementationPlatform::Production);

    Graph g = buildHolder(model);
    auto holder = make(model, testing::Holder::metaClass());
    Data(holder)->copyFrom(Data(g.holder));
    EXPECT_EQ(get(holder, u"Part").getElement(), g.part);  // the same element, not a copy
    EXPECT_EQ(get(holder, u"HiddenText").getValue<std::u16string>(), u"secret");
    EXPECT_EQ(refs(holder, u"Items").size(), 2U);

    // A note shares only Text with AllTypes.
    auto note = make(model, testing::Note::metaClass());
    set(note, u"Text", std::u16string(u"from a note"));
    auto all = make<Data>(model, testing::AllTypes::metaClass());
    all->copyFrom(Data(note));
    EXPECT_EQ(get(all, u"Text").getValue<std::u16string>(), u"from a note");
    EXPECT_EQ(get(all, u"Real").getValue<double>(), 1.5);
}

}  // namespace
}  // namespace target::test
