/*
 * Tests how model elements behave when their properties are read and written through reflection:
 * values, collections, containment, proxies and destruction. The fixture builds a new model for
 * the running test, while classes and properties come from the shared metamodel that model()
 * returns. A typical test makes raw elements, looks a property up by name, writes through set or
 * through a collection reference, and reads back with get. Collections read this way belong to the
 * element, so a later read shows changes made through an earlier reference. The last test builds
 * its own model instead, because it has to count elements after that model is gone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "TestModel.hpp"

namespace {

using namespace ormel;
using meta::PrimitiveKind;
using ormeltest::model;
constexpr auto PUBLIC = ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;
using Incompatible =
    foundation::core::except::Exception<messages::CannotCastIncompatibleTypes, std::exception>;

// GoogleTest constructs a new fixture object per TEST_F, so m starts empty and the tests may
// assert exact element counts. An element made for one test cannot disturb the counts of the next.
class Reflection : public ::testing::Test {
protected:
    Model m = Model::create({}, ModelConstellation{}, DefaultWorkQueueFactory{});
    // The element is registered in m but left raw: declared defaults are missing until
    // initialize() is called.
    ModelElement make(meta::Class const& cls = model().thing) { return cls->instantiate(m, {}); }
    // Looks the name up on Thing. Properties declared by Part, such as Value and Owner, need
    // model().partProperty instead.
    static meta::Property p(char16_t const* name) { return model()(name); }
};

// T must be the exact C++ type in which the property is stored, since getDatumAs<T> is expected to
// hand out a pointer to the stored datum: signed char for I8, int for an enumeration. ASSERT_NE
// returns from this helper alone, so after a failure the calling test still goes on to its next
// property.
template <class T>
void expectRoundTrip(ModelElement const& e, char16_t const* name, T datum) {
    auto const property = model()(name);
    // The value is created from the type alone, yet the one read back must also name the property
    // it came from.
    e->set(property, Value::create(property->getType(), datum), PUBLIC);
    Value const v = e->get(property, PUBLIC);
    EXPECT_EQ(v.getKind(), Value::singleKind);
    EXPECT_FALSE(v.isCollection());
    EXPECT_TRUE(v.getType() == property->getType());
    EXPECT_TRUE(v.getProperty() == property);
    ASSERT_NE(v.getDatumAs<T>(), nullptr);
    EXPECT_EQ(*v.getDatumAs<T>(), datum);
    EXPECT_EQ(v.getValue<T>(), datum);
    EXPECT_TRUE(e->isSet(property, PUBLIC));
}

TEST_F(Reflection, EveryPrimitiveTypeRoundTrips) {
    auto e = make();
    expectRoundTrip(e, u"Flag", true);
    // The numbers are large enough to expose a detour through a narrower or signed type. 250 does
    // not fit a signed char, 65000 exceeds 32767, 4000000000 exceeds the largest 32-bit int, and
    // 18000000000000000000 exceeds the largest signed 64-bit value.
    expectRoundTrip(e, u"I8", static_cast<signed char>(-8));
    expectRoundTrip(e, u"I16", static_cast<short>(-16000));
    expectRoundTrip(e, u"I32", -2000000000);
    expectRoundTrip(e, u"I64", -9000000000000000000L);
    expectRoundTrip(e, u"U8", static_cast<unsigned char>(250));
    expectRoundTrip(e, u"U16", static_cast<unsigned short>(65000));
    expectRoundTrip(e, u"U32", 4000000000U);
    expectRoundTrip(e, u"U64", 18000000000000000000UL);
    // -0.25 has an exact binary representation, so comparing with == is sound.
    expectRoundTrip(e, u"Real", -0.25);
    expectRoundTrip(e, u"Text", std::u16string(u"quote \" and\nline"));
    expectRoundTrip(e, u"Color", 3);  // enumerations are stored as int
}

TEST_F(Reflection, UnsetSingleValuesHaveTheDeclaredTypeAndNoDatum) {
    auto e = make();
    for (char16_t const* name : {u"I32", u"Text", u"Real", u"Ref", u"Child", u"Color"}) {
        Value const v = e->get(p(name), PUBLIC);
        EXPECT_EQ(v.getKind(), Value::singleKind);
        EXPECT_TRUE(v.getType() == p(name)->getType());
        EXPECT_FALSE(e->isSet(p(name), PUBLIC));
        // Enumerations are excluded here because they are stored as int; an unset Color therefore
        // has no datum, like an unset I32, whereas unset Ref and Child still carry one.
        if (p(name)->getType()->isClass() && !p(name)->getType()->isEnum()) {
            EXPECT_TRUE(v.hasDatum());  // an empty handle
            EXPECT_FALSE(v.getElement());
        } else {
            EXPECT_FALSE(v.hasDatum());
        }
    }
    // getValue falls back to a default-constructed result when there is no datum. A 0 or an empty
    // text thus does not tell unset from stored; isSet or hasDatum does.
    EXPECT_EQ(e->get(p(u"I32"), PUBLIC).getValue<int>(), 0);
    EXPECT_EQ(e->get(p(u"Text"), PUBLIC).getValue<std::u16string>(), u"");

    // Writing an empty value is the way to unset a single property: I32 goes from 5 back to unset,
    // not to a stored 0.
    e->set(p(u"I32"), Value::create(p(u"I32")->getType(), 5), PUBLIC);
    e->set(p(u"I32"), Value::createEmptyValue(p(u"I32")), PUBLIC);
    EXPECT_FALSE(e->isSet(p(u"I32"), PUBLIC));
}

TEST_F(Reflection, InitializeAppliesDeclaredDefaults) {
    auto e = make();
    EXPECT_FALSE(e->isSet(p(u"Real"), PUBLIC));  // instantiate makes raw elements
    e->initialize();
    EXPECT_EQ(e->get(p(u"Real"), PUBLIC).getValue<double>(), 1.5);
    EXPECT_EQ(e->get(p(u"Color"), PUBLIC).getValue<int>(), 1);
    EXPECT_EQ(e->get(p(u"Flag"), PUBLIC).getValue<bool>(), false);
    // Flag's default is false, and it still counts as set. Being set depends on a stored datum,
    // not on a difference from zero or false.
    EXPECT_TRUE(e->isSet(p(u"Flag"), PUBLIC));
    // The counter sits in ThingImpl's override, so 1 shows both that the virtual call reached it
    // and that make() had not already run initialize().
    EXPECT_EQ(e.implAs<ormeltest::ThingImpl>().initializeCalls, 1);
    // Safe on elements of any class, meta-level ones included.
    ModelElement cls = model().thing;
    EXPECT_NO_THROW(cls->initialize());
}

TEST_F(Reflection, WritesOfTheWrongKindAreRefused) {
    auto e = make();
    // The four refusals have different causes: a String value for an Integer property, a Part
    // where a Thing is required, a write to the derived Label although the value's type is right,
    // and a property that Thing does not have. The first two raise Incompatible, the others
    // standard exceptions.
    EXPECT_THROW(e->set(p(u"I32"), Value::create(p(u"Text")->getType(), u"x"), PUBLIC),
                 Incompatible);
    EXPECT_THROW(e->set(p(u"Ref"), Value::createElement(make(model().part), model().part), PUBLIC),
                 Incompatible);
    EXPECT_THROW(e->set(p(u"Label"), Value::create(p(u"Label")->getType(), u"x"), PUBLIC),
                 std::logic_error);
    EXPECT_THROW((void)e->get(model().partProperty(u"Value"), PUBLIC), std::invalid_argument);
    EXPECT_FALSE(e->isSet(p(u"I32"), PUBLIC));
}

TEST_F(Reflection, ManyValuedPropertiesReadAsLiveCollections) {
    auto e = make();
    Value const ints = e->get(p(u"Ints"), PUBLIC);
    EXPECT_EQ(ints.getKind(), Value::sequenceKind);
    EXPECT_TRUE(ints.isCollection());
    auto* seq = ints.getPrimitiveSequence<int>();
    ASSERT_NE(seq, nullptr);
    // The item type has to match exactly. Asking an int sequence for long yields null, with no
    // conversion, so callers must check the pointer.
    EXPECT_EQ(ints.getPrimitiveSequence<long>(), nullptr);
    EXPECT_EQ(ints.getReferenceCollection(), nullptr);
    {
        // The braces end the operation before the content is read back; commit() comes last, after
        // the append it covers.
        AbstractOwnedCollection::Operation op(*seq);
        seq->modifying();
        seq->append(std::vector<int>{3, 1, 3, 2});
        op.commit();
    }
    EXPECT_EQ(e->get(p(u"Ints"), PUBLIC).getPrimitiveSequence<int>()->getItems(),
              (std::vector<int>{3, 1, 3, 2}));
    // A unique sequence drops repeats inside one batch as well as against items already held,
    // keeping the first position: {3, 1, 3, 2} becomes {3, 1, 2}, and the later 1 changes nothing.
    auto& unique = e->getSequence<int>(p(u"UniqueInts"));
    unique.append(std::vector<int>{3, 1, 3, 2});
    unique.append(1);
    EXPECT_EQ(unique.getItems(), (std::vector<int>{3, 1, 2}));

    Value const colors = e->get(p(u"Colors"), PUBLIC);
    // A collection value reports its item type. Colors has the enumeration as type but int as
    // storage, so it is a primitive sequence and not a reference collection.
    EXPECT_TRUE(colors.getType() == model().color);
    ASSERT_NE(colors.getPrimitiveSequence<int>(), nullptr);
    EXPECT_EQ(colors.getReferenceCollection(), nullptr);
    colors.getPrimitiveSequence<int>()->append(2);
    // getValues() wraps the stored ints in values that carry the enumeration type again. Unlike
    // getDatumAs, getValue converts, so reading the int 2 as unsigned char works.
    auto const values = colors.getPrimitiveCollection()->getValues();
    ASSERT_EQ(values.size(), 1U);
    EXPECT_TRUE(values[0].getType() == model().color);
    EXPECT_EQ(values[0].getValue<unsigned char>(), 2);

    EXPECT_EQ(e->get(p(u"Refs"), PUBLIC).getKind(), Value::sequenceKind);
    EXPECT_EQ(e->get(p(u"RefSet"), PUBLIC).getKind(), Value::setKind);
    EXPECT_TRUE(e->isSet(p(u"Ints"), PUBLIC));
    EXPECT_FALSE(e->isSet(p(u"Texts"), PUBLIC));

    // A collection value keeps its element alive, also past its model.
    e->getSequence<std::u16string>(p(u"Texts")).append(u"still here");
    Value held = e->get(p(u"Texts"), PUBLIC);
    e.reset();
    m = Model();
    EXPECT_EQ(held.getPrimitiveCollection()->getValue(0).getValue<std::u16string>(), u"still here");
}

TEST_F(Reflection, SetReplacesAManyValuedContent) {
    auto e = make();
    auto& texts = e->getSequence<std::u16string>(p(u"Texts"));
    texts.append(u"old");
    // set replaces the items inside the existing collection, so the reference texts, taken before
    // the call, stays usable and shows {a, b}.
    e->set(p(u"Texts"),
           Value::createSequence(p(u"Texts")->getType(), std::vector<std::u16string>{u"a", u"b"}),
           PUBLIC);
    EXPECT_EQ(texts.getItems(), (std::vector<std::u16string>{u"a", u"b"}));
    auto other = make();
    other->set(p(u"Texts"), e->get(p(u"Texts"), PUBLIC), PUBLIC);
    EXPECT_EQ(other->getSequence<std::u16string>(p(u"Texts")).getItems(), texts.getItems());
    // For a many-valued property the empty value clears the collection in place, again visible
    // through texts.
    e->set(p(u"Texts"), Value::createEmptyValue(p(u"Texts")), PUBLIC);
    EXPECT_TRUE(texts.empty());
}

TEST_F(Reflection, CollectionsCopyAndAppendWithoutKnowingTheirItemType) {
    auto from = make();
    auto to = make();
    from->getSequence<std::u16string>(p(u"Texts")).append(std::vector<std::u16string>{u"x", u"y"});
    from->getSequence<int>(p(u"Colors")).append(std::vector<int>{3, 1});
    from->getReferences(p(u"Refs")).add(from);
    // The names cover three storage forms: strings, enumerations held as int, and element
    // references.
    for (char16_t const* name : {u"Texts", u"Colors", u"Refs"}) {
        to->getCollection(p(name)).assignFrom(from->getCollection(p(name)));
        // The two values refer to collections of different elements, so this equality has to
        // compare content and not identity.
        EXPECT_TRUE(to->get(p(name), PUBLIC) == from->get(p(name), PUBLIC));
    }
    EXPECT_THROW(to->getCollection(p(u"Ints")).assignFrom(from->getCollection(p(u"Texts"))),
                 std::logic_error);

    // The Value is a temporary, but the pointer stays valid because the collection belongs to
    // from, which lives to the end of the test.
    auto* colors = from->get(p(u"Colors"), PUBLIC).getPrimitiveCollection();
    auto& target = to->getCollection(p(u"Colors"));
    target.clear();
    for (auto const& v : colors->getValues()) {
        target.appendValue(v);
    }
    EXPECT_EQ(to->getSequence<int>(p(u"Colors")).getItems(), (std::vector<int>{3, 1}));
    EXPECT_THROW(target.appendValue(Value::create(p(u"Text")->getType(), u"no")), Incompatible);
    // Refs already holds from after the assignFrom above, so adding to brings the size to 2.
    to->getCollection(p(u"Refs")).appendValue(Value::createElement(to, model().thing));
    EXPECT_EQ(to->getReferences(p(u"Refs")).size(), 2U);
}

TEST_F(Reflection, DerivedPropertiesAndTheContainerBackReference) {
    auto e = make();
    e->set(p(u"Text"), Value::create(p(u"Text")->getType(), u"x"), PUBLIC);
    EXPECT_EQ(e->get(p(u"Label"), PUBLIC).getValue<std::u16string>(), u"<x>");

    auto part = make(model().part);
    // Owner is derived and has no getter. Its value follows from containment, because its opposite
    // is Parts: adding part to e's Parts is enough to make Owner answer e, without a write to
    // Owner.
    auto const owner = model().partProperty(u"Owner");
    EXPECT_FALSE(part->get(owner, PUBLIC).getElement());
    e->getReferences(p(u"Parts")).add(part);
    EXPECT_TRUE(part->get(owner, PUBLIC).getElement() == e);
    EXPECT_TRUE(part->isSet(owner, PUBLIC));
    // Held through another composite property: not the opposite's container.
    e->getReferences(p(u"Parts")).clear();
    e->set(p(u"Child"), Value::createElement(part, model().part), PUBLIC);
    EXPECT_TRUE(part->getContainer() == e);
    EXPECT_FALSE(part->get(owner, PUBLIC).getElement());
}

// An element has one container at a time, so putting it into another composite property takes it
// out of the former one. Here part goes from a.Parts to b.Parts and then to b.Child, the last step
// being a move between two properties of the same element.
TEST_F(Reflection, ContainmentMovesAndStaysAcyclic) {
    auto a = make();
    auto b = make();
    auto part = make(model().part);
    auto& aParts = a->getReferences(p(u"Parts"));
    auto& bParts = b->getReferences(p(u"Parts"));
    aParts.add(part);
    aParts.add(part);  // contained once
    EXPECT_EQ(aParts.size(), 1U);
    EXPECT_TRUE(part->getContainer() == a);
    EXPECT_TRUE(part->getContainingProperty() == p(u"Parts"));
    bParts.add(part);
    EXPECT_TRUE(aParts.empty());
    EXPECT_TRUE(part->getContainer() == b);
    b->set(p(u"Child"), Value::createElement(part, model().part), PUBLIC);
    EXPECT_TRUE(bParts.empty());
    EXPECT_TRUE(part->getContainingProperty() == p(u"Child"));

    auto top = m->getTopLevelElements();
    // The top-level elements are a and b; part is contained and appears only in the full count of
    // 3.
    EXPECT_EQ(top.size(), 2U);
    EXPECT_EQ(m->getAllElements().size(), 3U);
    // Emptying Child releases part without destroying it: it stays in the model and becomes the
    // third top-level element.
    b->set(p(u"Child"), Value::createEmptyValue(p(u"Child")), PUBLIC);
    EXPECT_FALSE(part->getContainer());
    EXPECT_EQ(m->getTopLevelElements().size(), 3U);

    auto other = Model::create({}, ModelConstellation{}, DefaultWorkQueueFactory{});
    auto foreign = model().part->instantiate(other, {});
    EXPECT_THROW(aParts.add(foreign), std::logic_error);
    // Non-composite references may cross models.
    a->getReferences(p(u"Refs")).add(model().thing->instantiate(other, {}));
    EXPECT_EQ(a->getReferences(p(u"Refs")).size(), 1U);
}

TEST_F(Reflection, GenericInterfaceOfSequencesAndSets) {
    auto owner = make();
    auto x = make();
    auto y = make();
    auto z = make();
    auto& seq = owner->getReferences(p(u"Refs")).getGenericInterface();
    auto& set = owner->getReferences(p(u"RefSet")).getGenericInterface();
    EXPECT_TRUE(seq.isSequence());
    EXPECT_FALSE(set.isSequence());
    // Adding x, y, x leaves the sequence as [x, y, x] and the set as [x, y].
    for (auto* c : {&seq, &set}) {
        c->add(x);
        c->add(y);
        c->add(x);
    }
    EXPECT_EQ(seq.size(), 3U);  // a sequence keeps repeats
    EXPECT_EQ(set.size(), 2U);  // a set does not
    seq.replace(1, z);
    EXPECT_TRUE(seq.get(1) == z);
    // A set can be read by index but not assigned by index, so replace throws even though position
    // 0 exists.
    EXPECT_THROW(set.replace(0, z), std::logic_error);
    // remove reports whether the element was there, hence true and then false for the same x. What
    // remains keeps its order: y moves to 0 and the newly added z follows at 1.
    EXPECT_TRUE(set.remove(x));
    EXPECT_FALSE(set.remove(x));
    set.add(z);
    EXPECT_TRUE(set.get(0) == y);
    EXPECT_TRUE(set.get(1) == z);
    // An element of the wrong class and an empty handle are both refused, but with different
    // exceptions.
    EXPECT_THROW(seq.add(make(model().part)), Incompatible);
    EXPECT_THROW(seq.add(ModelElement()), std::logic_error);
    seq.clear();
    EXPECT_EQ(seq.size(), 0U);
}

TEST_F(Reflection, AUniqueSequenceNeverHoldsAnElementTwice) {
    auto owner = make();
    auto x = make();
    auto y = make();
    auto& refs = owner->getReferences(p(u"UniqueRefs"));
    EXPECT_TRUE(refs.isSequence());
    refs.add(x);
    refs.add(y);
    refs.add(x);
    EXPECT_EQ(refs.getItems(), (std::vector<ModelElement>{x, y}));
    // replace can shorten a unique sequence: [x, y] becomes [x], so code that walks by index must
    // read the size again afterwards.
    refs.replace(1, x);  // x is held already: the item at 1 goes
    EXPECT_EQ(refs.getItems(), std::vector<ModelElement>{x});
    refs.insert(0, y);
    EXPECT_EQ(refs.getItems(), (std::vector<ModelElement>{y, x}));
}

TEST_F(Reflection, ProxiesResolveInPlace) {
    auto owner = make();
    auto real = make();
    int resolved = 0;
    // The resolver captures resolved and real by reference, so both must outlive the first access
    // that triggers it.
    auto proxy = ModelElementImpl::createProxy(model().thing, [&] {
        ++resolved;
        return real;
    });
    EXPECT_TRUE(proxy->isProxy());
    auto& refs = owner->getReferences(p(u"Refs"));
    refs.add(proxy);
    TypedReferenceCollection<ormeltest::Thing> typed(refs);
    // front() yields the real element, and the result is stored in place of the proxy. The reads
    // through refs and typed, which share one collection, therefore do not run the resolver again,
    // and the count stays at 1.
    EXPECT_TRUE(typed.front() == real);
    EXPECT_TRUE(refs[0] == real);
    EXPECT_TRUE(typed[0] == real);
    EXPECT_EQ(resolved, 1);
}

TEST_F(Reflection, DestroyTakesContainedElementsAndClearsReferences) {
    auto keeper = make();
    auto victim = make();
    auto part = make(model().part);
    victim->getReferences(p(u"Parts")).add(part);
    victim->set(p(u"Text"), Value::create(p(u"Text")->getType(), u"last"), PUBLIC);
    victim->set(p(u"Ref"), Value::createElement(keeper, model().thing), PUBLIC);
    keeper->set(p(u"Ref"), Value::createElement(victim, model().thing), PUBLIC);
    // Refs holds victim twice around keeper, so the check after destroy() shows that repeats are
    // removed as well: [victim, keeper, victim] becomes [keeper].
    keeper->getReferences(p(u"Refs")).add(victim);
    keeper->getReferences(p(u"Refs")).add(keeper);
    keeper->getReferences(p(u"Refs")).add(victim);

    // Destruction follows composite properties, so part goes too, and only keeper is left in the
    // model. References to victim are cleared, while victim's own reference to keeper survives.
    victim->destroy();
    EXPECT_TRUE(victim->isDestroyed());
    EXPECT_TRUE(part->isDestroyed());
    EXPECT_FALSE(victim->getModel());
    EXPECT_FALSE(m->contains(victim));
    EXPECT_FALSE(m->contains(part));
    EXPECT_EQ(m->getAllElements().size(), 1U);
    EXPECT_FALSE(keeper->get(p(u"Ref"), PUBLIC).getElement());
    EXPECT_EQ(keeper->getReferences(p(u"Refs")).getItems(), std::vector<ModelElement>{keeper});
    // The destroyed element's own values stay readable.
    EXPECT_EQ(victim->get(p(u"Text"), PUBLIC).getValue<std::u16string>(), u"last");
    EXPECT_TRUE(victim->get(p(u"Ref"), PUBLIC).getElement() == keeper);
    EXPECT_TRUE(part->getContainer() == victim);
    // After destroy() the element can be read but not changed, nor added to a collection; a
    // repeated destroy() is harmless.
    EXPECT_THROW(keeper->getReferences(p(u"Refs")).add(victim), std::logic_error);
    EXPECT_THROW(victim->set(p(u"Text"), Value::create(p(u"Text")->getType(), u"new"), PUBLIC),
                 std::logic_error);
    EXPECT_THROW(victim->getSequence<int>(p(u"Ints")).append(1), std::logic_error);
    EXPECT_NO_THROW(victim->destroy());
}

TEST_F(Reflection, ElementTableKeepsCreationOrder) {
    std::vector<ModelElement> made;
    for (int i = 0; i < 5; ++i) {
        made.push_back(make(i % 2 == 0 ? model().thing : model().part));
    }
    EXPECT_EQ(m->getAllElements(), made);
    // Destroying the second of five elements closes the gap without reordering the others.
    made[1]->destroy();
    made.erase(made.begin() + 1);
    EXPECT_EQ(m->getAllElements(), made);
    std::vector<ModelElement> seen;
    m->forEachElement([&](ModelElement const& e) {
        seen.push_back(e);
        // Returning false ends the walk: the first call sees size 1 and continues, the second sees
        // size 2 and stops.
        return seen.size() < 2;
    });
    EXPECT_EQ(seen, (std::vector<ModelElement>{made[0], made[1]}));
    // The element table must not grow during a walk, so creating an element inside the callback
    // throws.
    EXPECT_THROW(m->forEachElement([&](ModelElement const&) {
        (void)make();
        return true;
    }),
                 std::logic_error);
}

// A plain TEST is used because the model must be gone before the final count, and a fixture member
// would outlive the test body. The counter is shared by the whole program, so it is compared with
// its value at the start and not with zero.
TEST(ModelLifetime, CyclesAreFreedWithTheModelAndWithCommittedDestroys) {
    auto const before = ormeltest::liveElements.load();
    {
        auto m = Model::create({}, ModelConstellation{}, DefaultWorkQueueFactory{});
        auto a = model().thing->instantiate(m, {});
        auto b = model().thing->instantiate(m, {});
        auto part = model().part->instantiate(m, {});
        // a and b refer to each other, so dropping their handles would not break the cycle under
        // plain reference counting.
        a->set(model()(u"Ref"), Value::createElement(b, model().thing), PUBLIC);
        b->set(model()(u"Ref"), Value::createElement(a, model().thing), PUBLIC);
        b->getReferences(model()(u"Parts")).add(part);
        a->getReferences(model()(u"Refs")).add(b);

        auto c = model().thing->instantiate(m, {});
        auto d = model().thing->instantiate(m, {});
        c->getReferences(model()(u"Refs")).add(d);
        d->getReferences(model()(u"Refs")).add(c);
        {
            // c and d form a second cycle, which is taken apart by destroying both inside a
            // transaction. The inner block ends t while the model still exists.
            auto t = m->beginTransaction(true);
            c->destroy();
            d->destroy();
            EXPECT_EQ(t->commit(), 1);
        }
    }
    EXPECT_EQ(ormeltest::liveElements.load(), before);
}

}  // namespace
