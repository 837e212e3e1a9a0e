/*
 * Checks element handles and the meta level that describes classes, enumerations, primitives and
 * properties. The handle tests look at reference counts, identity and the errors raised on wrong
 * use. The meta tests compare the shared test model's types with tables of expected values and try
 * lookups and instantiation, both the accepted and the refused ones. That model is shared between
 * tests, while elements are made in a fresh model from newModel.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "TestModel.hpp"

namespace {

using namespace ormel;
using ormeltest::model;
using ormeltest::Thing;

Model newModel() {
    return Model::create({}, ModelConstellation{}, DefaultWorkQueueFactory{});
}

TEST(ElementHandle, CountsReferencesAndComparesByIdentity) {
    auto m = newModel();
    ModelElement a = model().thing->instantiate(m, {});
    auto const base = a->getReferenceCount();  // the handle and the model's table
    {
        ModelElement copy = a;
        Thing typed(a);
        // The untyped copy and the typed handle each hold one reference, and both give it back
        // when the inner scope ends.
        EXPECT_EQ(a->getReferenceCount(), base + 2);
        EXPECT_TRUE(copy == a);
        EXPECT_TRUE(typed == a);
    }
    EXPECT_EQ(a->getReferenceCount(), base);
    ModelElement b = model().thing->instantiate(m, {});
    EXPECT_FALSE(a == b);
    EXPECT_NE(a->getElementId(), b->getElementId());
    EXPECT_FALSE(ModelElement());
    // Two empty handles are equal, though neither has an element.
    EXPECT_TRUE(ModelElement() == ModelElement());
}

TEST(ElementHandle, EmptyHandlesAndForeignImplementationsRaiseInternalErrors) {
    EXPECT_THROW((void)ModelElement()->getMetaClass(), std::logic_error);
    auto m = newModel();
    Thing part(model().part->instantiate(m, {}));  // retyping is unchecked...
    EXPECT_TRUE(part);
    EXPECT_THROW((void)part->initializeCalls, std::logic_error);  // ...reaching the Impl is not
    // Unlike Thing, meta::Class checks the element when it is constructed, so the conversion
    // itself throws.
    EXPECT_THROW((void)meta::Class(ModelElement(part)), std::logic_error);
}

TEST(MetaLevel, NamesOfClassesEnumsAndPrimitives) {
    // The qualified name is the package, a dot and the simple name: "test.sub" and "Part" give
    // "test.sub.Part".
    struct Row {
        meta::Type type;
        char16_t const* qualified;
        char16_t const* simple;
        char16_t const* package;
    };
    Row const rows[] = {
        {model().thing, u"test.Thing", u"Thing", u"test"},
        {model().part, u"test.sub.Part", u"Part", u"test.sub"},
        {model().color, u"test.Color", u"Color", u"test"},
        {ModelElement::metaClass(), u"ormel.ModelElement", u"ModelElement", u"ormel"},
        {meta::Class::metaClass(), u"ormel.meta.Class", u"Class", u"ormel.meta"},
        {meta::internal::getPrimitiveTypeFromMetaRegistry(u"UnlimitedNatural"),
         u"ormel.UnlimitedNatural", u"UnlimitedNatural", u"ormel"},
    };
    for (auto const& row : rows) {
        EXPECT_EQ(row.type->getQualifiedName(), row.qualified);
        EXPECT_EQ(row.type->getName(), row.simple);
        EXPECT_EQ(row.type->getPackage(), row.package);
        // The expected text is made by narrowing each char16_t to a char, which works because the
        // names in the table are plain ASCII.
        EXPECT_EQ(row.type->getNarrowName(), std::string(row.type->getQualifiedName().begin(),
                                                         row.type->getQualifiedName().end()));
        EXPECT_TRUE(meta::MetaRegistry::findType(row.qualified) == row.type);
    }
    // An unknown name gives an empty type and no exception, unlike the primitive lookup tested
    // below.
    EXPECT_FALSE(meta::MetaRegistry::findType(u"test.Nothing"));
}

TEST(MetaLevel, PrimitiveRegistryGivesOneObjectPerName) {
    // The order must follow the enumerators of PrimitiveKind, because the loop casts its index to
    // that type, and there must be a name for each kind.
    char16_t const* names[] = {u"Boolean",    u"Integer8",  u"Integer16",  u"Integer",
                               u"Integer64",  u"UInteger8", u"UInteger16", u"UnlimitedNatural",
                               u"UInteger64", u"Real",      u"String"};
    for (int k = 0; k < meta::primitiveKindCount; ++k) {
        auto const type = meta::internal::getPrimitiveTypeFromMetaRegistry(names[k]);
        // Asking twice must give the identical object, not merely an equal description.
        EXPECT_TRUE(type == meta::internal::getPrimitiveTypeFromMetaRegistry(names[k]));
        EXPECT_TRUE(type == ormeltest::standard(static_cast<meta::PrimitiveKind>(k)));
        EXPECT_EQ(type->getCategory(), meta::TypeCategory::Primitive);
        EXPECT_FALSE(internal::isEnumType(type));
        EXPECT_FALSE(type->hasClassMetaClass());
        EXPECT_FALSE(meta::Class::narrow(type));
    }
    EXPECT_THROW((void)meta::internal::getPrimitiveTypeFromMetaRegistry(u"Integer32"),
                 std::invalid_argument);
    // StandardTypes stays empty until its user fills it.
    EXPECT_FALSE(meta::StandardTypes::realMeta);
    meta::StandardTypes::realMeta = meta::internal::getPrimitiveTypeFromMetaRegistry(u"Real");
    EXPECT_TRUE(meta::StandardTypes::realMeta == ormeltest::standard(meta::PrimitiveKind::Real));
    // Put back to empty because the variable is static: a later run of this test in the same
    // process expects it unset.
    meta::StandardTypes::realMeta = meta::Type();
}

TEST(MetaLevel, Conformance) {
    auto const& m = model();
    struct Row {
        meta::Class cls;
        meta::Type other;
        bool conforms;
    };
    // Conformance goes from a class to itself and its bases, never down: special conforms to
    // thing, but thing does not conform to special.
    Row const rows[] = {
        {m.thing, m.thing, true},
        {m.special, m.thing, true},
        {m.thing, m.special, false},
        {m.thing, ModelElement::metaClass(), true},
        {m.color, ModelElement::metaClass(), false},  // enumerations are no elements
        {m.color, m.color, true},
        {meta::Enum::metaClass(), meta::Class::metaClass(), true},
        {meta::Class::metaClass(), meta::Type::metaClass(), true},
        {meta::Class::metaClass(), ModelElement::metaClass(),
         false},  // the meta level has its own root
        {m.thing, ormeltest::standard(meta::PrimitiveKind::Integer), false},
    };
    for (auto const& row : rows) {
        EXPECT_EQ(row.cls->conformsTo(row.other), row.conforms)
            << row.cls->getNarrowName() << " -> " << row.other->getNarrowName();
    }
    // Every class's meta class is Class; an enumeration's is Enum.
    EXPECT_TRUE(m.thing->getMetaClass() == meta::Class::metaClass());
    EXPECT_TRUE(m.color->getMetaClass() == meta::Enum::metaClass());
    // Class describes itself, which ends the chain of meta classes.
    EXPECT_TRUE(meta::Class::metaClass()->getMetaClass() == meta::Class::metaClass());
    EXPECT_TRUE(m.color->hasClassMetaClass());
    EXPECT_TRUE(m.color->isClass());
    EXPECT_TRUE(internal::isEnumType(m.color));
}

TEST(MetaLevel, ClassesAreElementsWithTheirIdentity) {
    // Going through a plain element handle and back reaches the same class object, as no copy is
    // made on the way.
    ModelElement asElement = model().thing;
    meta::Class back(asElement);
    EXPECT_TRUE(back == model().thing);
    EXPECT_TRUE(asElement->getMetaClass() == meta::Class::metaClass());
    // A class is an element but belongs to no model.
    EXPECT_FALSE(asElement->getModel());
}

TEST(MetaLevel, MarksAndInstantiation) {
    auto const& m = model();
    EXPECT_TRUE(m.abstractOne->isAbstract());
    EXPECT_TRUE(m.hidden->isHidden());
    EXPECT_FALSE(m.thing->isHidden());
    EXPECT_TRUE(ModelElement::metaClass()->isAbstract());
    auto mdl = newModel();
    // Four refusals: an abstract class, an enumeration, a class of the meta level, and an ordinary
    // class without a model to put the element in.
    EXPECT_THROW((void)m.abstractOne->instantiate(mdl, {}), std::logic_error);
    EXPECT_THROW((void)m.color->instantiate(mdl, {}), std::logic_error);
    EXPECT_THROW((void)meta::Class::metaClass()->instantiate(mdl, {}), std::logic_error);
    EXPECT_THROW((void)m.thing->instantiate(Model(), {}), std::logic_error);

    // The subclass inherits the factory; a given identifier is kept.
    boost::uuids::uuid id{};
    // One byte set makes an identifier that can be recognised on the new element.
    id.data[15] = 42;
    auto special = m.special->instantiate(mdl, id);
    EXPECT_NE(special.implIf<ormeltest::ThingImpl>(), nullptr);
    EXPECT_EQ(special->getElementId(), id);
    EXPECT_TRUE(special->getMetaClass() == m.special);
    EXPECT_TRUE(special->getModel() == mdl);
}

TEST(MetaLevel, AttributesAndLookupByName) {
    auto const& m = model();
    auto const& owned = m.thing->getOwnedAttributes();
    ASSERT_FALSE(owned.empty());
    EXPECT_EQ(owned.begin()->first, u"Child");  // by name
    // The subclass adds no property of its own, so what getAllAttributes gives below is inherited.
    EXPECT_TRUE(m.special->getOwnedAttributes().empty());

    auto const& all = m.special->getAllAttributes();
    ASSERT_EQ(all.size(), owned.size());
    // Walks the owned map in step with the list, which the size check above makes possible, and so
    // checks the order as well as the content.
    auto it = owned.begin();
    for (auto const& p : all) {
        EXPECT_TRUE(p == (it++)->second);
    }
    EXPECT_TRUE(m.special->getProperty(u"I32") == m.thing->getProperty(u"I32"));
    // Names are case-sensitive: "i32" is not "I32". getProperty throws for an unknown name, while
    // findProperty returns an empty property.
    EXPECT_THROW((void)m.special->getProperty(u"i32"), std::invalid_argument);
    EXPECT_FALSE(m.thing->findProperty(u"Nothing"));
    // The definition has an unused name and a valid type, and is refused all the same: this class
    // takes no more properties.
    meta::PropertyDefinition late;
    late.name = u"Late";
    late.type = ormeltest::standard(meta::PrimitiveKind::Integer);
    EXPECT_THROW(m.thing->addProperty(late), std::logic_error);
}

TEST(MetaLevel, PropertyMarks) {
    auto const& m = model();
    struct Row {
        char16_t const* name;
        bool many, composite, derived, readOnly, settable, hidden, unique, ordered, opposite;
    };
    // Settable is not the opposite of read-only: Colors is neither, while Label is both. RefSet is
    // the one unordered row, and Parts the one with an opposite.
    Row const rows[] = {
        {u"I32", false, false, false, false, true, false, false, true, false},
        {u"Secret", false, false, false, false, true, true, false, true, false},
        {u"UniqueInts", true, false, false, false, true, false, true, true, false},
        {u"Colors", true, false, false, false, false, false, false, true, false},
        {u"RefSet", true, false, false, false, true, false, true, false, false},
        {u"Child", false, true, false, false, false, false, false, true, false},
        {u"Parts", true, true, false, false, true, false, false, true, true},
        {u"Label", false, false, true, true, true, false, false, true, false},
    };
    for (auto const& r : rows) {
        auto const p = m(r.name);
        SCOPED_TRACE(std::string(p->getName().begin(), p->getName().end()));
        EXPECT_EQ(p->isMany(), r.many);
        // A many-valued property has no upper limit here, and a single one has the limit 1.
        EXPECT_EQ(p->getUpper(), r.many ? meta::unbounded : 1U);
        EXPECT_EQ(p->isComposite(), r.composite);
        EXPECT_EQ(p->isDerived(), r.derived);
        EXPECT_EQ(p->isReadOnly(), r.readOnly);
        EXPECT_EQ(p->isSettable(), r.settable);
        EXPECT_EQ(p->isHidden(), r.hidden);
        EXPECT_EQ(p->isUnique(), r.unique);
        EXPECT_EQ(p->isOrdered(), r.ordered);
        EXPECT_EQ(p->hasOpposite(), r.opposite);
        // The owner is the class that declares the property.
        EXPECT_TRUE(p->getOwner() == m.thing);
    }
    auto const owner = m.partProperty(u"Owner");
    // The link must hold from both ends: Owner leads to Parts and Parts back to Owner.
    EXPECT_TRUE(owner->getOpposite() == m(u"Parts"));
    EXPECT_TRUE(m(u"Parts")->getOpposite() == owner);
    EXPECT_EQ(m(u"I32")->getQualifiedName(), u"test.Thing.I32");
}

}  // namespace
