/*
 * Defines the metamodel the tests run on and turns a model into text that can be compared. model()
 * runs build() on its first call and keeps the result, and property lookups as well as the
 * metaClass functions go through that instance. build() creates the types first and adds
 * properties afterwards, since these refer to the types and to one another. fingerprint() walks a
 * model's elements and passes their attribute values to render(), which calls itself for the items
 * of primitive collections.
 */
#include "TestModel.hpp"

#include <cmath>
#include <sstream>

namespace ormeltest {

using namespace ormel;
using meta::PrimitiveKind;

std::atomic<int> liveElements{0};

meta::Type standard(PrimitiveKind kind) {
    return meta::MetaRegistry::getPrimitiveType(kind);
}

namespace {

// model() must not be called directly from here: it is still initializing its static instance at
// this point, and re-entering that initialization is undefined behaviour.
TestModel build() {
    TestModel m;
    m.color = meta::Enum::create(u"test.Color", {{u"Red", 1}, {u"Green", 2}, {u"Blue", 3}});
    m.thing = meta::Class::create(
        {u"test.Thing", {}, false, false, [] { return std::make_unique<ThingImpl>(); }});
    m.part = meta::Class::create(
        {u"test.sub.Part", {}, false, false, [] { return std::make_unique<PartImpl>(); }});
    m.special = meta::Class::create({u"test.Special", {m.thing}, false, false, {}});
    m.abstractOne = meta::Class::create({u"test.Abstract", {}, true, false, {}});
    m.hidden = meta::Class::create({u"test.Hidden", {m.thing}, false, true, {}});

    // Properties are added to classes that already exist because the types are circular: Ref
    // points back to Thing, Child leads to Part, and Part's Owner leads to Thing.
    auto& t = m.thing.getImpl();
    auto flag = meta::PropertyDefinition::single(u"Flag", standard(PrimitiveKind::Boolean));
    flag.defaultValue = Value::create(flag.type, false);
    t.addProperty(flag);
    t.addProperty(meta::PropertyDefinition::single(u"I8", standard(PrimitiveKind::Integer8)));
    t.addProperty(meta::PropertyDefinition::single(u"I16", standard(PrimitiveKind::Integer16)));
    t.addProperty(meta::PropertyDefinition::single(u"I32", standard(PrimitiveKind::Integer)));
    t.addProperty(meta::PropertyDefinition::single(u"I64", standard(PrimitiveKind::Integer64)));
    t.addProperty(meta::PropertyDefinition::single(u"U8", standard(PrimitiveKind::UInteger8)));
    t.addProperty(meta::PropertyDefinition::single(u"U16", standard(PrimitiveKind::UInteger16)));
    t.addProperty(
        meta::PropertyDefinition::single(u"U32", standard(PrimitiveKind::UnlimitedNatural)));
    t.addProperty(meta::PropertyDefinition::single(u"U64", standard(PrimitiveKind::UInteger64)));
    auto real = meta::PropertyDefinition::single(u"Real", standard(PrimitiveKind::Real));
    real.defaultValue = Value::create(real.type, 1.5);
    t.addProperty(real);
    t.addProperty(meta::PropertyDefinition::single(u"Text", standard(PrimitiveKind::String)));
    auto colorDefinition = meta::PropertyDefinition::single(u"Color", m.color);
    // The default is the number of the literal, 1 for Red, paired with the enumeration type so
    // that it matches the property.
    colorDefinition.defaultValue = Value::create(m.color, 1);
    t.addProperty(colorDefinition);
    auto hiddenText = meta::PropertyDefinition::single(u"Secret", standard(PrimitiveKind::String));
    hiddenText.isHidden = true;
    t.addProperty(hiddenText);

    t.addProperty(meta::PropertyDefinition::many(u"Ints", standard(PrimitiveKind::Integer)));
    t.addProperty(
        meta::PropertyDefinition::many(u"UniqueInts", standard(PrimitiveKind::Integer), true));
    t.addProperty(meta::PropertyDefinition::many(u"Texts", standard(PrimitiveKind::String)));
    t.addProperty(meta::PropertyDefinition::many(u"Flags", standard(PrimitiveKind::Boolean)));
    auto colors = meta::PropertyDefinition::many(u"Colors", m.color);
    // This does not make the content read-only: items can still be appended through the
    // collection. Child below is marked the same way and still accepts a reflective set.
    colors.isSettable = false;
    t.addProperty(colors);

    t.addProperty(meta::PropertyDefinition::single(u"Ref", m.thing));
    t.addProperty(meta::PropertyDefinition::many(u"Refs", m.thing));
    // The third argument makes the items unique and the fourth, false here, makes the property a
    // set. UniqueRefs leaves the fourth out and stays a sequence.
    t.addProperty(meta::PropertyDefinition::many(u"RefSet", m.thing, true, false));
    t.addProperty(meta::PropertyDefinition::many(u"UniqueRefs", m.thing, true));
    auto child = meta::PropertyDefinition::single(u"Child", m.part);
    child.isComposite = true;
    child.isSettable = false;
    t.addProperty(child);
    auto parts = meta::PropertyDefinition::many(u"Parts", m.part);
    parts.isComposite = true;
    // The returned property is kept because Owner needs it as its opposite further down; Parts
    // must therefore be added first.
    auto partsProperty = t.addProperty(parts);

    auto label = meta::PropertyDefinition::single(u"Label", standard(PrimitiveKind::String));
    label.isDerived = true;
    label.getter = [](ModelElementImpl const& owner) {
        // Calling model() is fine in the getter, which runs when Label is read, after build() has
        // returned. With Text unset, peek gives null and the label is "<>"; with "x" it is "<x>".
        auto const text = model()(u"Text");
        auto const* value = owner.peek<std::u16string>(text);
        return Value::create(text->getType(), u"<" + (value ? *value : std::u16string()) + u">");
    };
    t.addProperty(label);

    auto& p = m.part.getImpl();
    auto value = meta::PropertyDefinition::single(u"Value", standard(PrimitiveKind::Integer));
    value.defaultValue = Value::create(value.type, 7);
    p.addProperty(value);
    auto owner = meta::PropertyDefinition::single(u"Owner", m.thing);
    owner.isDerived = true;
    auto ownerProperty = p.addProperty(owner);
    ownerProperty->setOpposite(partsProperty);
    return m;
}

// Writes a header with the kind digit, a "c" for collections and the type name if there is one,
// followed by the datum. The order of the checks matters: the missing datum is handled first,
// since later steps use the datum's operations, and collections come before single values.
std::u16string render(Value const& v) {
    std::u16string out = u"[k" + std::u16string(1, static_cast<char16_t>(u'0' + v.getKind()));
    out += v.isCollection() ? u"c" : u"";
    if (v.getType()) {
        out += u" " + v.getType()->getQualifiedName();
    }
    out += u"] ";
    // Elements are written as their address, so texts can be compared only within one run and
    // while the same objects live.
    auto element = [](ModelElement const& e) -> std::u16string {
        if (!e) {
            return u"null";
        }
        std::ostringstream s;
        s << static_cast<void const*>(e.get());
        auto const text = s.str();
        return std::u16string(text.begin(), text.end());
    };
    if (!v.hasDatum()) {
        return out + u"-";
    }
    // An empty collection leaves nothing after the header, which differs from the "-" of a missing
    // datum.
    if (auto const* refs = v.getReferenceCollection()) {
        for (auto const& item : *refs) {
            out += element(item) + u",";
        }
        return out;
    }
    if (auto const* prims = v.getPrimitiveCollection()) {
        for (auto const& item : prims->getValues()) {
            out += render(item) + u",";
        }
        return out;
    }
    // The second condition catches an empty handle: it is false as an element but still has
    // element operations, so it prints "null" instead of falling through to the numbers.
    if (auto const e = v.getElement(); e || v.getDatumOps()->element != nullptr) {
        return out + element(e);
    }
    // The quotes keep an empty text, "", apart from an unset one, "-".
    if (auto const* text = v.getDatumAs<std::u16string>()) {
        return out + u"\"" + *text + u"\"";
    }
    std::ostringstream s;
    meta::PrimitiveKind kinds[] = {PrimitiveKind::Boolean,    PrimitiveKind::Integer8,
                                   PrimitiveKind::Integer16,  PrimitiveKind::Integer,
                                   PrimitiveKind::Integer64,  PrimitiveKind::UInteger8,
                                   PrimitiveKind::UInteger16, PrimitiveKind::UnlimitedNatural,
                                   PrimitiveKind::UInteger64, PrimitiveKind::Real};
    // The stored type is found by trying them in turn; getDatumAs gives null for a type that does
    // not match, so a single number is printed.
    for (auto kind : kinds) {
        detail::visitPrimitiveKind(kind, [&](auto* tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            // The generic lambda must compile for whatever type it is instantiated with, and unary
            // plus does not exist for strings.
            if constexpr (std::is_arithmetic_v<T>) {
                if (auto const* d = v.getDatumAs<T>()) {
                    // Unary plus promotes the character types to int, so an I8 of -8 prints as
                    // "-8" and not as a character.
                    s << +*d;
                }
            }
        });
    }
    auto const text = s.str();
    return out + std::u16string(text.begin(), text.end());
}

}  // namespace

void ThingImpl::initialize() {
    // The base call comes first, so the counter rises only once it has returned normally.
    ModelElementImpl::initialize();
    ++initializeCalls;
}

meta::Class Thing::metaClass() {
    return model().thing;
}

meta::Class Part::metaClass() {
    return model().part;
}

meta::Property TestModel::operator()(char16_t const* name) const {
    return thing->getProperty(name);
}

meta::Property TestModel::partProperty(char16_t const* name) const {
    return part->getProperty(name);
}

TestModel const& model() {
    // Being local to the function, the instance is built on first use and does not depend on
    // initialization order between source files; the language also makes this first call
    // thread-safe.
    static TestModel const instance = build();
    return instance;
}

// Equal texts mean the same element objects in the same order, with equal containers and rendered
// values. A rebuilt copy with the same content differs, because addresses are part of the text.
std::u16string fingerprint(Model const& m) {
    std::u16string out;
    for (auto const& e : m->getAllElements()) {
        auto const& cls = e->getMetaClassImpl();
        out += cls.getQualifiedName() + u" " + render(Value::createElement(e, {})) + u" in " +
               render(Value::createElement(e->getContainer(), {})) + u"\n";
        for (auto const& p : cls.getAllAttributes()) {
            out += u"  " + p->getName() + u" = " +
                   render(e->get(p, ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS)) + u"\n";
        }
    }
    return out;
}

}  // namespace ormeltest
