/*
 * Defines a small set of meta classes for the XML tests, helpers to fill models with them, and a
 * text form for comparing models. build() creates the classes and then their properties, and
 * classes() keeps the one result that the other functions and the element implementations use.
 * describe() works in two passes: it first gives each contained element a path, then prints the
 * elements with references written as those paths. Two models with the same content and structure
 * can thus be compared as strings, although their elements are different objects.
 */
#include "IoTestModel.hpp"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <map>
#include <sstream>
#include <vector>

namespace iotest {

using namespace ormel;
using meta::PrimitiveKind;
constexpr auto publicAccess = ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;

meta::Type standard(PrimitiveKind kind) {
    return meta::MetaRegistry::getPrimitiveType(kind);
}

namespace {

// One row yields two Item properties in build(): a single-valued one under the first name and a
// many-valued one under the second.
struct Kind {
    char16_t const* single;
    char16_t const* many;
    PrimitiveKind kind;
};

constexpr Kind kinds[] = {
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

// Takes the definition by value and returns it changed, so it can wrap a single() or many() call
// directly inside addProperty().
meta::PropertyDefinition composite(meta::PropertyDefinition definition) {
    definition.isComposite = true;
    return definition;
}

class PlainImpl : public ModelElementImpl {};

// The one class here whose initialize() creates children, which makes it the case for default
// children that a file then replaces or adds to.
class HolderImpl : public ModelElementImpl {
public:
    void initialize() override {
        ModelElementImpl::initialize();
        auto const& c = classes();
        auto const model = getModel();
        // Created directly and not through a builder, so initialize() has to be called by hand for
        // the child as well.
        auto const first = c.part->instantiate(model, {});
        first->initialize();
        set(c(c.holder, u"Part"), Value::createElement(first, c.part), publicAccess);
        auto const second = c.part->instantiate(model, {});
        second->initialize();
        // A many-valued property is filled by adding to its reference collection, while the single
        // Part above is set as a value.
        getReferences(c(c.holder, u"Parts")).add(second);
    }
};

// All classes are created before any property is added, because the properties refer across them:
// Item to Part, Part to Named, and Part to itself. Named comes before Item and Holder, which list
// it as their base. Nothing run from here may call classes(), as its static object is still being
// initialized; HolderImpl does so only in initialize(), which runs later.
Classes build() {
    Classes c;
    c.color = meta::Enum::create(u"iotest.Color", {{u"Red", 1}, {u"Green", 2}, {u"Blue", 3}});
    c.named = meta::Class::create({u"iotest.Named", {}, true, false, {}});
    c.item = meta::Class::create(
        {u"iotest.Item", {c.named}, false, false, [] { return std::make_unique<PlainImpl>(); }});
    c.part = meta::Class::create(
        {u"iotest.Part", {}, false, false, [] { return std::make_unique<PlainImpl>(); }});
    c.holder = meta::Class::create(
        {u"iotest.Holder", {c.named}, false, false, [] { return std::make_unique<HolderImpl>(); }});

    auto& named = c.named.getImpl();
    auto const name = named.addProperty(
        meta::PropertyDefinition::single(u"Name", standard(PrimitiveKind::String)));
    auto id = meta::PropertyDefinition::single(u"Id", standard(PrimitiveKind::String));
    id.isDerived = true;
    id.isReadOnly = true;
    // Computes Id from Name on every read, so the two always carry the same text: an Item named
    // "a" has the Id "a". While peek() finds no Name, the Id is an empty string. The property
    // handle is captured by value because the getter outlives build().
    id.getter = [name](ModelElementImpl const& owner) {
        auto const* text = owner.peek<std::u16string>(name);
        return Value::create(name->getType(), text != nullptr ? *text : std::u16string());
    };
    named.addProperty(id);

    auto& item = c.item.getImpl();
    for (auto const& k : kinds) {
        auto definition = meta::PropertyDefinition::single(k.single, standard(k.kind));
        // Real is the only kind in the table with a default, 1.5; the others start without one.
        if (k.kind == PrimitiveKind::Real) {
            definition.defaultValue = Value::create(definition.type, 1.5);
        }
        item.addProperty(definition);
        item.addProperty(meta::PropertyDefinition::many(k.many, standard(k.kind)));
    }
    auto color = meta::PropertyDefinition::single(u"Color", c.color);
    // 1 is the number given to Red above.
    color.defaultValue = Value::create(c.color, 1);
    item.addProperty(color);
    item.addProperty(meta::PropertyDefinition::many(u"Colors", c.color));
    item.addProperty(
        meta::PropertyDefinition::many(u"UniqueInts", standard(PrimitiveKind::Integer), true));
    // Secret, Fixed and Locked each change a single flag on an otherwise plain property, so each
    // flag's effect can be observed by itself.
    auto secret = meta::PropertyDefinition::single(u"Secret", standard(PrimitiveKind::String));
    secret.isHidden = true;
    item.addProperty(secret);
    auto fixed = meta::PropertyDefinition::single(u"Fixed", standard(PrimitiveKind::Integer));
    fixed.isSettable = false;
    item.addProperty(fixed);
    auto locked = meta::PropertyDefinition::single(u"Locked", standard(PrimitiveKind::Integer));
    locked.isReadOnly = true;
    item.addProperty(locked);
    auto label = meta::PropertyDefinition::single(u"Label", standard(PrimitiveKind::String));
    label.isDerived = true;
    label.isReadOnly = true;
    // Ignores its owner and returns the same text for every Item.
    label.getter = [](ModelElementImpl const&) {
        return Value::create(standard(PrimitiveKind::String), std::u16string(u"derived"));
    };
    item.addProperty(label);
    item.addProperty(meta::PropertyDefinition::single(u"Ref", c.named));
    item.addProperty(meta::PropertyDefinition::many(u"Refs", c.named));
    item.addProperty(meta::PropertyDefinition::many(u"RefSet", c.named, true, false));
    // PartRef and Part have the same type and differ only in being composite, and so do PartRefs
    // and Parts. This allows a test to use a reference where containment is needed, or the
    // reverse, with no type mismatch involved.
    item.addProperty(meta::PropertyDefinition::single(u"PartRef", c.part));
    item.addProperty(meta::PropertyDefinition::many(u"PartRefs", c.part));
    item.addProperty(composite(meta::PropertyDefinition::single(u"Part", c.part)));
    item.addProperty(composite(meta::PropertyDefinition::many(u"Parts", c.part)));

    auto& part = c.part.getImpl();
    auto value = meta::PropertyDefinition::single(u"Value", standard(PrimitiveKind::Integer));
    value.defaultValue = Value::create(value.type, 7);
    part.addProperty(value);
    part.addProperty(meta::PropertyDefinition::single(u"Text", standard(PrimitiveKind::String)));
    // A Part can contain another Part, so containment can be nested to any depth.
    part.addProperty(composite(meta::PropertyDefinition::single(u"Sub", c.part)));
    part.addProperty(meta::PropertyDefinition::single(u"Tag", c.named));

    auto& holder = c.holder.getImpl();
    // HolderImpl::initialize() looks up both of these properties by name, so renaming one means
    // changing it there too.
    holder.addProperty(composite(meta::PropertyDefinition::single(u"Part", c.part)));
    holder.addProperty(composite(meta::PropertyDefinition::many(u"Parts", c.part)));
    return c;
}

// Where each element of a model sits: "top[3]" or "top[0].Parts[1]".
using Places = std::map<ModelElementImpl const*, std::string>;

// The result is plain ASCII, not UTF-8. Each code unit outside the printable range, and the
// backslash itself, becomes a backslash and four hex digits: U+00E9 gives \00E9, and a character
// stored as a surrogate pair gives two such groups. Because a real backslash turns into \005C,
// different texts never produce the same output.
std::string utf8(std::u16string const& text) {
    std::string out;
    for (char16_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            // An escape needs six bytes: the backslash, four digits and the terminating zero.
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\%04X", static_cast<unsigned>(c));
            out += buffer;
        }
    }
    return out;
}

// A value without a datum prints as a dash, while an empty string prints as two quotes, so the two
// stay distinct in a comparison.
std::string datumText(Value const& v) {
    if (!v.hasDatum()) {
        return "-";
    }
    std::ostringstream s;
    if (auto const* d = v.getDatumAs<double>()) {
        // Prints the bits instead of a decimal number, so no rounding can hide a difference and
        // 0.0 differs from -0.0. The default 1.5 appears as r3ff8000000000000.
        s << "r" << std::hex << std::bit_cast<std::uint64_t>(*d);
    } else if (auto const* t = v.getDatumAs<std::u16string>()) {
        s << "\"" << utf8(*t) << "\"";
    } else if (auto const* b = v.getDatumAs<bool>()) {
        s << (*b ? "true" : "false");
    } else if (auto const* i8 = v.getDatumAs<signed char>()) {
        // The unary plus promotes to int. Without it the stream would write a character: 65 would
        // come out as A.
        s << +*i8;
    } else if (auto const* u8 = v.getDatumAs<unsigned char>()) {
        s << +*u8;
    } else if (auto const* i16 = v.getDatumAs<short>()) {
        s << *i16;
    } else if (auto const* u16 = v.getDatumAs<unsigned short>()) {
        s << *u16;
    } else if (auto const* i32 = v.getDatumAs<int>()) {
        s << *i32;
    } else if (auto const* u32 = v.getDatumAs<unsigned int>()) {
        s << *u32;
    } else if (auto const* i64 = v.getDatumAs<long>()) {
        s << *i64;
    } else if (auto const* u64 = v.getDatumAs<unsigned long>()) {
        s << *u64;
    } else {
        s << "?";
    }
    return s.str();
}

// Follows composite properties only, so it walks the containment tree and ignores plain
// references, which could lead to other models or back to an element already visited. A single
// child adds ".Part" to the path, a collection member ".Parts[1]".
void place(ModelElement const& e, std::string const& where, Places& places) {
    places[e.get()] = where;
    for (auto const& p : e->getMetaClassImpl().getAllAttributes()) {
        if (!p->isComposite()) {
            continue;
        }
        auto const v = e->get(p, publicAccess);
        auto const name = utf8(p->getName());
        if (auto const* refs = v.getReferenceCollection()) {
            for (std::size_t i = 0; i < refs->size(); ++i) {
                place((*refs)[i], where + "." + name + "[" + std::to_string(i) + "]", places);
            }
        } else if (auto const child = v.getElement()) {
            place(child, where + "." + name, places);
        }
    }
}

// Expects the finished map of places, since a reference can point to an element that is printed
// later. A target in the map becomes "@top[3]". One outside it is described by class and Name,
// such as ext:iotest.Item:"a", with a question mark where the class has no Name, as with Part.
std::string targetText(ModelElement const& target, Places const& places) {
    if (!target) {
        return "null";
    }
    auto const it = places.find(target.get());
    if (it != places.end()) {
        return "@" + it->second;
    }
    auto const name = target->getMetaClassImpl().findProperty(u"Name");
    return "ext:" + utf8(target->getMetaClassImpl().getQualifiedName()) + ":" +
           (name ? datumText(target->get(name, publicAccess)) : "?");
}

void render(ModelElement const& e, std::string const& where, Places const& places,
            std::string& out) {
    out += where + " " + utf8(e->getMetaClassImpl().getQualifiedName()) + "\n";
    for (auto const& p : e->getMetaClassImpl().getAllAttributes()) {
        // Derived values add nothing to a comparison: Id repeats Name, and Label is constant.
        if (p->isDerived()) {
            continue;
        }
        auto const v = e->get(p, publicAccess);
        auto const name = utf8(p->getName());
        out += "  " + name + " =";
        if (auto const* refs = v.getReferenceCollection()) {
            for (auto const& item : *refs) {
                out += " " + targetText(item, places);
            }
        } else if (auto const* items = v.getPrimitiveCollection()) {
            for (auto const& item : items->getValues()) {
                out += " " + datumText(item);
            }
        } else if (v.getDatumOps() != nullptr && v.getDatumOps()->element != nullptr) {
            out += " " + targetText(v.getElement(), places);
        } else {
            out += " " + datumText(v);
        }
        out += "\n";
    }
}

}  // namespace

Classes const& classes() {
    // Built on the first call and kept until the program ends, so every test works with the same
    // class objects. C++ guarantees that this initialization runs once, even with several threads.
    static Classes const instance = build();
    return instance;
}

Model newModel() {
    return Model::create({}, ModelConstellation{}, DefaultWorkQueueFactory{});
}

// Does not call initialize(), so a Holder made here has no default children. Pass a null name to
// leave Name unset, which is also the way to make a Part, as that class has no Name.
ModelElement make(Model const& model, meta::Class const& cls, char16_t const* name) {
    auto element = cls->instantiate(model, {});
    if (name != nullptr) {
        setSingle(element, u"Name", std::u16string(name));
    }
    return element;
}

void set(ModelElement const& element, char16_t const* property, Value const& value) {
    element->set(element->getMetaClass()->getProperty(property), value, publicAccess);
}

Value get(ModelElement const& element, char16_t const* property) {
    return element->get(element->getMetaClass()->getProperty(property), publicAccess);
}

void setRef(ModelElement const& element, char16_t const* property, ModelElement const& target) {
    auto const p = element->getMetaClass()->getProperty(property);
    // The value is created with the property's declared type and not the target's class: for Ref
    // that is Named, even when the target is an Item.
    element->set(p, Value::createElement(target, p->getType()), publicAccess);
}

void addRef(ModelElement const& element, char16_t const* property, ModelElement const& target) {
    element->getReferences(element->getMetaClass()->getProperty(property)).add(target);
}

std::string describe(Model const& model) {
    Places places;
    auto const top = model->getTopLevelElements();
    for (std::size_t i = 0; i < top.size(); ++i) {
        place(top[i], "top[" + std::to_string(i) + "]", places);
    }
    std::string out;
    // Elements in the order of their places' first appearance: depth first.
    std::vector<std::pair<std::string, ModelElementImpl const*>> ordered;
    for (auto const& [impl, at] : places) {
        ordered.emplace_back(at, impl);
    }
    // The map is ordered by address, which changes from run to run; sorting by path makes the text
    // repeatable. The comparison is textual, so top[10] comes before top[2], but an element still
    // precedes its own children because its path is a prefix of theirs.
    std::sort(ordered.begin(), ordered.end());
    for (auto const& [at, impl] : ordered) {
        // The map holds const pointers, while the handle is built from a non-const one; render()
        // only reads through it.
        render(ModelElement(const_cast<ModelElementImpl*>(impl)), at, places, out);
    }
    // Counts elements that the model lists but place() did not reach, being neither top-level nor
    // held by a composite property. Without this line they would be absent from the text, and two
    // differing models could compare as equal.
    if (model->getAllElements().size() != places.size()) {
        out += "stray elements: " + std::to_string(model->getAllElements().size() - places.size()) +
               "\n";
    }
    return out;
}

}  // namespace iotest
