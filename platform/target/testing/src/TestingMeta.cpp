/*
 * Defines the meta classes that exist only for tests and gives access to them. defineAll() creates
 * the Color enumeration and all classes, lets defineAllTypes() fill the largest one, and then adds
 * the properties of the others. testingMeta() keeps the result in a local static, which is
 * initialised while the library loads and read by the metaClass() functions. Asking for
 * Object::metaClass() and its like on the way defines the product model first, so the order in
 * which static objects are initialised does not matter.
 */
#include <memory>
#include <string>
#include <vector>

#include <boost/uuid/nil_generator.hpp>

#include "ormel/Model.hpp"
#include "ormel/ReferenceCollection.hpp"
#include "ormel/Value.hpp"
#include "ormel/meta/ClassDefinition.hpp"
#include "ormel/meta/MetaRegistry.hpp"
#include "ormel/meta/PropertyDefinition.hpp"
#include "target/testing/TestingModel.hpp"

namespace target::testing {
namespace {

using ormel::ModelElementImpl;
using ormel::Value;
using ormel::meta::Class;
using ormel::meta::ClassDefinition;
using ormel::meta::PrimitiveKind;
using ormel::meta::Property;
using ormel::meta::PropertyDefinition;
using ormel::meta::Type;

constexpr auto publicAccess = ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;

Type primitive(PrimitiveKind kind) {
    return ormel::meta::MetaRegistry::getPrimitiveType(kind);
}

// An empty superclass handle leaves the superclass list empty, which is how Note stays outside the
// Data hierarchy. Only DefaultChildren passes a factory; for the other classes the definition's
// factory is left empty.
Class define(std::u16string name, Class const& superclass, bool hidden = false,
             std::function<std::unique_ptr<ModelElementImpl>()> factory = {}) {
    ClassDefinition definition;
    definition.qualifiedName = std::move(name);
    if (superclass) {
        definition.superclasses.push_back(superclass);
    }
    definition.isHidden = hidden;
    definition.factory = std::move(factory);
    return Class::create(definition);
}

// This helper and the next two take a definition by value, change one flag and return it, so they
// can be nested: hidden(composite(...)) sets both flags and leaves the rest as it was.
PropertyDefinition hidden(PropertyDefinition definition) {
    definition.isHidden = true;
    return definition;
}

PropertyDefinition fixed(PropertyDefinition definition) {
    definition.isSettable = false;
    return definition;
}

PropertyDefinition composite(PropertyDefinition definition) {
    definition.isComposite = true;
    return definition;
}

// Starts from a single-valued definition and then overrides the upper bound, so the same helper
// serves both 1 and unbounded. The bound is only what the property declares; nothing here checks
// it against what the getter returns, and the odd properties of AllTypes depend on that.
PropertyDefinition derived(std::u16string name, Type type, std::uint32_t upper,
                           std::function<Value(ModelElementImpl const&)> getter) {
    PropertyDefinition definition = PropertyDefinition::single(std::move(name), std::move(type));
    definition.upper = upper;
    definition.isDerived = true;
    definition.isReadOnly = true;
    definition.getter = std::move(getter);
    return definition;
}

// Of all the properties, only these two are kept as handles, because DefaultChildrenImpl needs
// them. The others are found by name through their class.
struct TestingMeta {
    ormel::meta::Enum color;
    Class allTypes, holder, hiddenThing, note, noteHolder, detail, defaultChildren, specialAlias,
        specialProcessor, specialFPGA, function, signature, board, altBoard;
    Property detailValue, defaultChildrenChildren;
};

// Declared early to break a cycle: DefaultChildrenImpl calls it, while defineAll(), which it runs,
// needs DefaultChildrenImpl for the factory.
TestingMeta const& testingMeta();

class DefaultChildrenImpl : public Object::Impl {
public:
    // Adds the default child after the base class has done its part. The check for existing
    // children makes the method repeatable: a second call finds one child and leaves the
    // collection alone.
    void initialize() override {
        Object::Impl::initialize();
        TestingMeta const& m = testingMeta();
        ormel::ReferenceCollection& children = getReferences(m.defaultChildrenChildren);
        if (!children.empty()) {
            return;
        }
        // The child is made in the same model as its parent and with a nil identifier.
        ormel::ModelElement child = m.detail->instantiate(getModel(), boost::uuids::nil_uuid());
        child->initialize();
        // Written after the child's own initialisation and different from the declared default of
        // 0, so a test can tell this child from a Detail that was merely created.
        child->set(m.detailValue, Value::create(primitive(PrimitiveKind::Integer), 1),
                   publicAccess);
        children.add(child);
    }
};

// Expects m.color and m.allTypes to be set already, since it adds properties to the one and uses
// the other as a type.
void defineAllTypes(TestingMeta& m) {
    struct Kind {
        char16_t const* single;
        char16_t const* many;
        PrimitiveKind kind;
    };
    // Each row yields two properties, a single and a many, so the eleven rows make 22. Some names
    // differ from their kind: I32 is Integer and U32 is UnlimitedNatural. The names "Texts" and
    // "I32s" are also looked up by getters below, so renaming them here means changing those too.
    Kind const kinds[] = {
        {u"Flag", u"Flags", PrimitiveKind::Boolean},
        {u"I8", u"I8s", PrimitiveKind::Integer8},
        {u"I16", u"I16s", PrimitiveKind::Integer16},
        {u"I32", u"I32s", PrimitiveKind::Integer},
        {u"I64", u"I64s", PrimitiveKind::Integer64},
        {u"U8", u"U8s", PrimitiveKind::UInteger8},
        {u"U16", u"U16s", PrimitiveKind::UInteger16},
        {u"U32", u"U32s", PrimitiveKind::UnlimitedNatural},
        {u"U64", u"U64s", PrimitiveKind::UInteger64},
        {u"Real", u"Reals", PrimitiveKind::Real},
        {u"Text", u"Texts", PrimitiveKind::String},
    };
    Type const boolean = primitive(PrimitiveKind::Boolean);
    Type const real = primitive(PrimitiveKind::Real);
    Type const integer = primitive(PrimitiveKind::Integer);
    Type const string = primitive(PrimitiveKind::String);
    for (Kind const& k : kinds) {
        // Stays an empty Value for the kinds not handled below, which leaves the text and the
        // integer properties without a default.
        Value defaultValue;
        if (k.kind == PrimitiveKind::Boolean) {
            defaultValue = Value::create(boolean, false);
        } else if (k.kind == PrimitiveKind::Real) {
            defaultValue = Value::create(real, 1.5);
        }
        m.allTypes->addProperty(
            PropertyDefinition::single(k.single, primitive(k.kind), defaultValue));
        m.allTypes->addProperty(PropertyDefinition::many(k.many, primitive(k.kind)));
    }
    // Unique values in a collection of primitives; only the uniqueness flag is changed, in
    // contrast to RefSet below, which also gives up its order.
    PropertyDefinition uniqueInts = PropertyDefinition::many(u"UniqueI32s", integer);
    uniqueInts.isUnique = true;
    m.allTypes->addProperty(uniqueInts);
    PropertyDefinition uniqueTexts = PropertyDefinition::many(u"UniqueTexts", string);
    uniqueTexts.isUnique = true;
    m.allTypes->addProperty(uniqueTexts);

    // The value 1 is Red in the enumeration made by defineAll().
    m.allTypes->addProperty(
        PropertyDefinition::single(u"Color", m.color, Value::create(m.color, 1)));
    m.allTypes->addProperty(fixed(PropertyDefinition::many(u"Colors", m.color)));

    Class const object = Object::metaClass();
    m.allTypes->addProperty(PropertyDefinition::single(u"Ref", object));
    m.allTypes->addProperty(PropertyDefinition::many(u"Refs", object));
    // Unique and unordered together make this a set, while Refs, with the same element type, keeps
    // the defaults of a many-valued property.
    PropertyDefinition refSet = PropertyDefinition::many(u"RefSet", object);
    refSet.isUnique = true;
    refSet.isOrdered = false;
    m.allTypes->addProperty(refSet);

    // A copy of the handle for the getters to capture. Capturing m by reference would leave them
    // with a dangling reference, as it names a local variable of defineAll().
    Class const cls = m.allTypes;
    // Reads the stored Texts at each call and wraps the items in a plain sequence value, so a
    // reader meets a many-valued property whose value has no collection object behind it. The
    // element type given to getSequence has to match the kind of the property: std::u16string for
    // String here, int for Integer in the next one.
    m.allTypes->addProperty(derived(u"PlainTexts", string, ormel::meta::unbounded,
                                    [cls, string](ModelElementImpl const& owner) {
                                        auto const& texts = owner.getSequence<std::u16string>(
                                            cls->getProperty(u"Texts"));
                                        return Value::createSequence(string, texts.getItems());
                                    }));
    m.allTypes->addProperty(derived(u"PlainI32s", integer, ormel::meta::unbounded,
                                    [cls, integer](ModelElementImpl const& owner) {
                                        auto const& ints =
                                            owner.getSequence<int>(cls->getProperty(u"I32s"));
                                        return Value::createSequence(integer, ints.getItems());
                                    }));
    // Declared with an upper bound of 1 but returning two items, to show how a reader copes when
    // the value does not fit the declaration.
    m.allTypes->addProperty(derived(u"OddSingle", integer, 1, [integer](ModelElementImpl const&) {
        return Value::createSequence(integer, std::vector<int>{1, 2});
    }));
    // The value is marked as a sequence and names its owner, but its collection pointer is null.
    // The const_cast is needed because the getter receives a const owner while the element handle
    // takes a pointer to a non-const one.
    m.allTypes->addProperty(derived(
        u"NoCollection", integer, ormel::meta::unbounded, [integer](ModelElementImpl const& owner) {
            return Value::createCollection(
                integer, Value::sequenceKind, nullptr,
                ormel::ModelElement(const_cast<ModelElementImpl*>(&owner)));
        }));
}

// Works in two passes, all classes and then the properties, because a property needs the handle of
// its type: Info on Holder refers to HiddenThing, and Children on DefaultChildren refers to
// Detail. It must not create a DefaultChildren object, whose initialiser would call testingMeta()
// while that is still being initialised.
TestingMeta defineAll() {
    TestingMeta m;
    Type const string = primitive(PrimitiveKind::String);
    Type const integer = primitive(PrimitiveKind::Integer);
    Class const object = Object::metaClass();

    m.color = ormel::meta::Enum::create(u"target.testing.Color",
                                        {{u"Red", 1}, {u"Green", 2}, {u"Blue", 3}});
    m.allTypes = define(u"target.testing.AllTypes", object);
    m.holder = define(u"target.testing.Holder", object);
    m.hiddenThing = define(u"target.testing.HiddenThing", object, true);
    // The empty handle means no superclass, so a Note conforms neither to Object nor to Data.
    m.note = define(u"target.testing.Note", Class());
    m.noteHolder = define(u"target.testing.NoteHolder", object);
    // Derives from Data directly, so a Detail has neither the Id nor the Name that Object adds.
    m.detail = define(u"target.testing.Detail", Data::metaClass());
    m.defaultChildren = define(u"target.testing.DefaultChildren", object, false,
                               [] { return std::make_unique<DefaultChildrenImpl>(); });
    m.specialAlias = define(u"target.testing.SpecialAlias", Alias::metaClass());
    m.specialProcessor = define(u"target.testing.SpecialProcessor", Processor::metaClass());
    m.specialFPGA = define(u"target.testing.SpecialFPGA", FPGA::metaClass());
    m.function = define(u"target.testing.Function", object);
    m.signature = define(u"target.testing.Signature", object);
    m.board = define(u"target.testing.Board", object);
    // Differs from the class above only in its qualified name; a lookup by the simple name Board
    // cannot tell the two apart.
    m.altBoard = define(u"target.testing.alt.Board", object);

    defineAllTypes(m);

    m.holder->addProperty(PropertyDefinition::single(u"Part", object));
    m.holder->addProperty(PropertyDefinition::single(u"Other", object));
    m.holder->addProperty(PropertyDefinition::many(u"Items", object));
    m.holder->addProperty(fixed(PropertyDefinition::many(u"Fixed", object)));
    // Here the type is hidden while the property is visible. The four properties after it are the
    // opposite case: ordinary types behind hidden properties.
    m.holder->addProperty(PropertyDefinition::single(u"Info", m.hiddenThing));
    m.holder->addProperty(hidden(PropertyDefinition::single(u"HiddenText", string)));
    m.holder->addProperty(hidden(PropertyDefinition::many(u"HiddenTexts", string)));
    m.holder->addProperty(hidden(PropertyDefinition::single(u"HiddenRef", object)));
    m.holder->addProperty(hidden(PropertyDefinition::many(u"HiddenItems", object)));

    m.note->addProperty(PropertyDefinition::single(u"Text", string));

    // The three collections have the same type and are all composite; they differ only in being
    // plain, not assignable or hidden, so a difference in a test's result comes from that flag.
    m.noteHolder->addProperty(composite(PropertyDefinition::many(u"Notes", m.note)));
    m.noteHolder->addProperty(fixed(composite(PropertyDefinition::many(u"FixedNotes", m.note))));
    m.noteHolder->addProperty(hidden(composite(PropertyDefinition::many(u"HiddenNotes", m.note))));

    // This handle and the next are stored in m for DefaultChildrenImpl, which uses them directly
    // instead of searching by name each time an object is initialised.
    m.detailValue = m.detail->addProperty(
        PropertyDefinition::single(u"Value", integer, Value::create(integer, 0)));
    m.defaultChildrenChildren =
        m.defaultChildren->addProperty(composite(PropertyDefinition::many(u"Children", m.detail)));
    return m;
}

// The first call runs defineAll(), and later ones return the same instance, so a class is not
// defined twice under one name.
TestingMeta const& testingMeta() {
    static TestingMeta const instance = defineAll();
    return instance;
}

// Loading the library defines the classes, so that lookups by name find them.
[[maybe_unused]] TestingMeta const& definedOnLoad = testingMeta();

}  // namespace

ormel::meta::Enum colorEnum() {
    return testingMeta().color;
}

// As in the functions that follow, this reads the shared instance, so it can be called from static
// initialisers elsewhere, even before definedOnLoad has been set.
ormel::meta::Class AllTypes::metaClass() {
    return testingMeta().allTypes;
}
ormel::meta::Class Holder::metaClass() {
    return testingMeta().holder;
}
ormel::meta::Class HiddenThing::metaClass() {
    return testingMeta().hiddenThing;
}
ormel::meta::Class Note::metaClass() {
    return testingMeta().note;
}
ormel::meta::Class NoteHolder::metaClass() {
    return testingMeta().noteHolder;
}
ormel::meta::Class Detail::metaClass() {
    return testingMeta().detail;
}
ormel::meta::Class DefaultChildren::metaClass() {
    return testingMeta().defaultChildren;
}
ormel::meta::Class SpecialAlias::metaClass() {
    return testingMeta().specialAlias;
}
ormel::meta::Class SpecialProcessor::metaClass() {
    return testingMeta().specialProcessor;
}
ormel::meta::Class SpecialFPGA::metaClass() {
    return testingMeta().specialFPGA;
}
ormel::meta::Class Function::metaClass() {
    return testingMeta().function;
}
ormel::meta::Class Signature::metaClass() {
    return testingMeta().signature;
}
ormel::meta::Class Board::metaClass() {
    return testingMeta().board;
}
ormel::meta::Class alt::Board::metaClass() {
    return testingMeta().altBoard;
}

// Built on the first call and then shared by reference. HiddenThing is listed although it is
// hidden, and so is Note, so a caller cannot assume that each entry conforms to Object. The Color
// enumeration is left out, unlike the enumerations in getModelClasses(), and is reached through
// colorEnum().
std::vector<ormel::meta::Class> const& getTestingClasses() {
    static std::vector<ormel::meta::Class> const classes = [] {
        TestingMeta const& m = testingMeta();
        return std::vector<ormel::meta::Class>{m.allTypes,
                                               m.holder,
                                               m.hiddenThing,
                                               m.note,
                                               m.noteHolder,
                                               m.detail,
                                               m.defaultChildren,
                                               m.specialAlias,
                                               m.specialProcessor,
                                               m.specialFPGA,
                                               m.function,
                                               m.signature,
                                               m.board,
                                               m.altBoard};
    }();
    return classes;
}

}  // namespace target::testing
