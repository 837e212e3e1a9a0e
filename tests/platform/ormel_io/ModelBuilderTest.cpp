/*
 * Checks that the XML reader creates elements and writes properties through the ModelBuilder it is
 * given, and what the base builder's operations do when called directly. The first test hands the
 * parser a recording subclass, loads a saved model and compares the record with what the model
 * holds afterwards. The record is keyed by the addresses of elements and properties, so it has to
 * be compared while the model that was read is still alive. The second test needs no file: it
 * edits one model with a plain builder and looks at the model after groups of calls.
 */
#include <set>
#include <utility>

#include <gtest/gtest.h>

#include "IoSupport.hpp"

namespace {

using namespace ormel;
using namespace iotest;
// Passed to isSet, which tells a property that is set from one that merely reads as its default.
constexpr auto publicAccess = ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;

// Records every element it makes and every property it writes.
class RecordingBuilder : public io::ModelBuilder {
public:
    ModelElement instantiate(Model const& model, meta::Class const& cls,
                             io::ElementId const& id) override {
        // The base goes first here because the element has no address to record until it exists.
        // The write overrides below record before they delegate.
        auto element = ModelBuilder::instantiate(model, cls, id);
        made.insert(element.get());
        return element;
    }
    void setObjectValue(ModelElement const& element, meta::Property const& property,
                        ModelElement const& value) override {
        written.emplace(element.get(), property.get());
        ModelBuilder::setObjectValue(element, property, value);
    }
    // Recorded under the same key as the form without an index, so a collection filled by several
    // calls leaves a single entry.
    void setObjectValue(ModelElement const& element, meta::Property const& property,
                        ModelElement const& value, unsigned long index) override {
        written.emplace(element.get(), property.get());
        ModelBuilder::setObjectValue(element, property, value, index);
    }
    // Emptying a property counts as a write too.
    void clearObjectValue(ModelElement const& element, meta::Property const& property) override {
        written.emplace(element.get(), property.get());
        ModelBuilder::clearObjectValue(element, property);
    }
    void setValue(ModelElement const& element, meta::Property const& property,
                  Value const& value) override {
        written.emplace(element.get(), property.get());
        ModelBuilder::setValue(element, property, value);
    }

    // Holds plain addresses and owns nothing.
    std::set<ModelElementImpl const*> made;
    std::set<std::pair<ModelElementImpl const*, meta::PropertyImpl const*>> written;
};

// The sample has a plain value, a list, a contained part and references to elements both with and
// without an Id, so that the reader has to use different builder operations.
TEST(ModelBuilder, TheReaderMakesAndSetsEverythingThroughIt) {
    auto model = newModel();
    auto const& c = classes();
    auto a = make(model, c.item, u"a");
    auto b = make(model, c.item, u"b");
    setSingle(a, u"I32", 4);
    set(a, u"Texts",
        Value::createSequence(standard(meta::PrimitiveKind::String),
                              std::vector<std::u16string>{u"x"}));
    auto part = c.part->instantiate(model, {});
    setRef(part, u"Tag", b);
    addRef(a, u"Parts", part);
    addRef(b, u"Refs", a);
    // A part has no Id, so this reference depends on element identifiers, which the serializer
    // below leaves switched on.
    setRef(b, u"PartRef", part);
    TempFolder dir{"ormel_io"};
    io::XmlSerializer serializer;
    serializer.getCustomizer().registerIdProperty(c.named->getProperty(u"Id"), true, {});
    save(model, dir.file("m.xml"), serializer);

    auto readBack = newModel();
    auto builder = std::make_unique<RecordingBuilder>();
    // Taken before the builder is moved away; it stays usable because the parser lives to the end
    // of the test.
    auto* recording = builder.get();
    NamedLookup lookup({readBack});
    auto parser = makeParser(readBack, std::move(builder), &lookup);
    load(*parser, dir.file("m.xml"));
    ASSERT_EQ(describe(readBack), describe(model));

    std::set<ModelElementImpl const*> present;
    for (auto const& element : readBack->getAllElements()) {
        present.insert(element.get());
        for (auto const& property : element->getMetaClassImpl().getAllAttributes()) {
            // Derived properties are computed, not written, so they need no record. The check runs
            // one way: a recorded write that left nothing set, such as a clear, is accepted.
            if (!property->isDerived() && element->isSet(property, publicAccess)) {
                EXPECT_EQ(recording->written.count({element.get(), property.get()}), 1u)
                    << "set around the builder: "
                    << std::string(property->getName().begin(), property->getName().end());
            }
        }
    }
    // Equality works both ways: no element came from elsewhere, and none that the builder made was
    // dropped again.
    EXPECT_EQ(recording->made, present);
}

TEST(ModelBuilder, BaseOperationsDoWhatTheySay) {
    auto const& c = classes();
    auto model = newModel();
    auto transaction = model->beginTransaction(true);
    io::ModelBuilder builder;
    auto owner = builder.instantiate(model, c.item, io::ElementId(u"ignored"));
    auto const parts = c(c.item, u"Parts");
    auto const refs = c(c.item, u"Refs");
    auto p1 = c.part->instantiate(model, {});
    auto p2 = c.part->instantiate(model, {});
    auto p3 = c.part->instantiate(model, {});
    // Index 0 in the empty list places p1, the second 0 pushes it to position 1, and 99 is beyond
    // the size of 2, so p3 lands at position 2.
    builder.setObjectValue(owner, parts, p1, 0);
    builder.setObjectValue(owner, parts, p2, 0);   // before p1
    builder.setObjectValue(owner, parts, p3, 99);  // past the end: appended
    auto const* items = get(owner, u"Parts").getReferenceCollection();
    ASSERT_EQ(items->size(), 3u);
    EXPECT_EQ((*items)[0], p2);
    EXPECT_EQ((*items)[1], p1);
    EXPECT_EQ((*items)[2], p3);

    auto target = make(model, c.item, u"t");
    // The form without an index serves many-valued and single-valued properties alike.
    builder.setObjectValue(owner, refs, target);
    builder.setObjectValue(owner, c(c.item, u"Ref"), target);
    builder.clearObjectValue(owner, refs);
    builder.clearObjectValue(owner, c(c.item, u"Ref"));
    EXPECT_EQ(get(owner, u"Refs").getReferenceCollection()->size(), 0u);
    EXPECT_FALSE(get(owner, u"Ref").getElement());
    EXPECT_TRUE(model->contains(target)) << "a referenced element is only let go";

    auto single = c.part->instantiate(model, {});
    builder.setObjectValue(owner, c(c.item, u"Part"), single);
    builder.clearObjectValue(owner, c(c.item, u"Part"));
    builder.clearObjectValue(owner, parts);
    for (auto const& child : {p1, p2, p3, single}) {
        EXPECT_FALSE(model->contains(child)) << "a contained element goes with its container";
    }
    // Only owner and target are left of the six elements made in this test.
    EXPECT_EQ(model->getElementCount(), 2u);

    // The base builder looks up by element identifier alone: the target's Name, and so its Id, is
    // t, yet that text finds nothing while its identifier does.
    EXPECT_EQ(builder.findReference(model, io::ElementId(u"t")), ModelElement());
    EXPECT_EQ(builder.findReference(model, io::ElementId(u"", target->getElementId())), target);

    builder.setValue(Value::createElement(owner, c.item), c(c.item, u"I32"),
                     Value::create(standard(meta::PrimitiveKind::Integer), 3));
    EXPECT_EQ(get(owner, u"I32").getValue<int>(), 3);
    // Writing an empty optional value unsets the property, although 3 was stored just before.
    builder.setValue(owner, c(c.item, u"I32"),
                     builder.createEmptyOptionalValue(standard(meta::PrimitiveKind::Integer)));
    EXPECT_FALSE(owner->isSet(c(c.item, u"I32"), publicAccess));
}

}  // namespace
