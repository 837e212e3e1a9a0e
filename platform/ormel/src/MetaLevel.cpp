/*
 * Holds the process-wide table of types and turns class definitions into storage for elements. The
 * registry is built on first use: it wires the classes that describe types to one another by hand,
 * then adds the primitive types. User classes and enumerations are created through static
 * functions, registered by qualified name, and given properties while they are still open. The
 * first request for a class's layout seals it: inherited properties are gathered, stored ones get
 * a slot or collection number, and adding properties ends. Instantiation reads that layout to size
 * a new element before handing it to a model.
 */
#include <algorithm>
#include <mutex>
#include <random>

#include "Internal.hpp"
#include "bq/i18n/String.hpp"

namespace ormel {

namespace {

// The implementation of elements whose classes give no factory of their own.
class PlainElement final : public ModelElementImpl {};

// Shares its signature with makeReferences, so that buildLayout can keep either one as a plain
// function pointer and setUp can call it without looking at the property's type again.
template <class T>
std::unique_ptr<AbstractOwnedCollection> makeSequence(ModelElementImpl& owner,
                                                      meta::PropertyImpl const& property) {
    return std::make_unique<PrimitiveSequence<T>>(owner, property, property.getType(),
                                                  property.isUnique());
}

std::unique_ptr<AbstractOwnedCollection> makeReferences(ModelElementImpl& owner,
                                                        meta::PropertyImpl const& property) {
    return std::make_unique<ReferenceCollection>(owner, property);
}

}  // namespace

namespace detail {

std::string narrow(std::u16string_view text) {
    return bq::i18n::to_string(text);
}

// Identifiers: a random per-process prefix and a counter, so that they are
// unique, cheap to make, and spread well under ORMELHasher.
boost::uuids::uuid newIdentifier() {
    static std::uint64_t const prefix = [] {
        std::random_device device;
        return (static_cast<std::uint64_t>(device()) << 32) ^ device();
    }();
    // Starting at 1 keeps the lower half from being zero, so a new identifier is not nil; setUp
    // and Model::create read nil as a request for a fresh one. Relaxed order is enough because
    // only the distinctness of the numbers matters.
    static std::atomic<std::uint64_t> counter{1};
    std::uint64_t const number = counter.fetch_add(1, std::memory_order_relaxed);
    boost::uuids::uuid id{};
    // Both halves are written with the highest byte first. For number 258, bytes 8 to 13 are 0,
    // byte 14 is 1 and byte 15 is 2.
    for (int i = 0; i < 8; ++i) {
        id.data[i] = static_cast<std::uint8_t>(prefix >> (56 - 8 * i));
        id.data[8 + i] = static_cast<std::uint8_t>(number >> (56 - 8 * i));
    }
    return id;
}

// The unique lock excludes the shared locks of findType and getClasses. A repeated qualified name
// raises before the class list is touched, and the type registered first stays in place.
void Registry::add(meta::TypeImpl* type) {
    std::unique_lock lock(mutex);
    if (!types.emplace(type->getQualifiedName(), type).second) {
        raiseLogicError("A type named \"" + narrow(type->getQualifiedName()) +
                        "\" is defined already.");
    }
    if (type->isClass()) {
        classes.push_back(static_cast<meta::ClassImpl*>(type));
    }
}

namespace {

// Takes the registry as a parameter because it runs while registry() is still initializing its
// static; calling registry() from here would enter that initialization again. While classMeta is
// null, which is so just for the first call, the new class becomes its own meta class.
meta::ClassImpl* metaClassNamed(Registry& r, char16_t const* name,
                                std::vector<meta::ClassImpl*> const& superclasses,
                                bool isAbstract) {
    auto* cls = ElementAccess::newClass(name);
    ElementAccess::makeMeta(*cls, r.classMeta != nullptr ? r.classMeta : cls);
    std::vector<meta::Class> supers;
    for (auto* s : superclasses) {
        supers.emplace_back(s);
    }
    ElementAccess::setSuperclasses(*cls, std::move(supers));
    ElementAccess::setMarks(*cls, isAbstract, false);
    return cls;
}

Registry* buildRegistry() {
    auto* r = new Registry();
    // The meta class of classes is its own meta class; its superclasses are
    // set once they exist.
    r->classMeta = metaClassNamed(*r, u"ormel.meta.Class", {}, false);
    r->namedElementMeta = metaClassNamed(*r, u"ormel.meta.NamedElement", {}, true);
    r->typeMeta = metaClassNamed(*r, u"ormel.meta.Type", {r->namedElementMeta}, true);
    r->structuredTypeMeta = metaClassNamed(*r, u"ormel.meta.StructuredType", {r->typeMeta}, true);
    // Must run before the Enum meta class is made, since setSuperclasses copies the ancestors a
    // superclass has at that moment. Done later, the Enum meta class would conform to Class but
    // not to StructuredType, Type or NamedElement.
    ElementAccess::setSuperclasses(*r->classMeta, {meta::Class(r->structuredTypeMeta)});
    r->enumMeta = metaClassNamed(*r, u"ormel.meta.Enum", {r->classMeta}, false);
    r->dataTypeMeta = metaClassNamed(*r, u"ormel.meta.DataType", {r->typeMeta}, false);
    r->primitiveTypeMeta =
        metaClassNamed(*r, u"ormel.meta.PrimitiveType", {r->dataTypeMeta}, false);
    r->propertyMeta = metaClassNamed(*r, u"ormel.meta.Property", {r->namedElementMeta}, false);
    for (auto* cls : {r->classMeta, r->namedElementMeta, r->typeMeta, r->structuredTypeMeta,
                      r->enumMeta, r->dataTypeMeta, r->primitiveTypeMeta, r->propertyMeta}) {
        ElementAccess::setClassMetaClass(*cls, true);
        r->add(cls);
    }

    r->modelElement = metaClassNamed(*r, u"ormel.ModelElement", {}, true);
    ElementAccess::setClassMetaClass(*r->modelElement, true);
    // Class::create falls back to the factory of the first superclass, so this one reaches classes
    // that derive from ModelElement and name no factory themselves.
    ElementAccess::setFactory(*r->modelElement, [] { return std::make_unique<PlainElement>(); });
    r->add(r->modelElement);

    // The position in this table is the numeric value of the PrimitiveKind, so the two orders must
    // agree. Integer stands at index 3 and is therefore registered as "ormel.Integer" and stored
    // in primitives[3].
    static constexpr char16_t const* names[meta::primitiveKindCount] = {
        u"Boolean",    u"Integer8",         u"Integer16",  u"Integer", u"Integer64", u"UInteger8",
        u"UInteger16", u"UnlimitedNatural", u"UInteger64", u"Real",    u"String"};
    for (int k = 0; k < meta::primitiveKindCount; ++k) {
        auto* type = ElementAccess::newPrimitive(std::u16string(u"ormel.") + names[k],
                                                 static_cast<meta::PrimitiveKind>(k));
        ElementAccess::makeMeta(*type, r->primitiveTypeMeta);
        r->primitives[static_cast<std::size_t>(k)] = type;
        r->add(type);
    }
    return r;
}

}  // namespace

// C++ lets one thread initialize a function's static while others wait, so racing first callers
// get the same, fully built registry.
Registry& registry() {
    // Never freed: type objects live as long as the process.
    static Registry* const instance = buildRegistry();
    return *instance;
}

// The kind serves directly as the array index, without a range check, so it has to be one of the
// declared kinds.
meta::TypeImpl const* primitiveTypeImpl(meta::PrimitiveKind kind) noexcept {
    return registry().primitives[static_cast<std::size_t>(kind)];
}

// Flattens the inheritance graph, so that a conformance test is one scan. The class itself comes
// first, and shared ancestors are kept once: for D with superclasses B and C, both derived from A,
// the list is D, B, A, C. The superclasses' own lists are copied, not referenced, so they must be
// complete before this call.
void ElementAccess::setSuperclasses(meta::ClassImpl& cls, std::vector<meta::Class> superclasses) {
    cls.superclasses_ = std::move(superclasses);
    cls.ancestors_.clear();
    cls.ancestors_.push_back(&cls);
    for (auto const& s : cls.superclasses_) {
        for (auto const* a : s.getImpl().ancestors_) {
            if (std::find(cls.ancestors_.begin(), cls.ancestors_.end(), a) ==
                cls.ancestors_.end()) {
                cls.ancestors_.push_back(a);
            }
        }
    }
}

// The index is a process-wide property number, not a position within the class; buildLayout uses
// it to address the access table. A derived property becomes read-only whatever its definition
// says.
void ElementAccess::fillProperty(meta::PropertyImpl& p, meta::ClassImpl& owner,
                                 meta::PropertyDefinition const& definition, std::uint32_t index) {
    makeMeta(p, registry().propertyMeta);
    p.name_ = definition.name;
    p.type_ = definition.type;
    p.owner_ = &owner;
    p.lower_ = definition.lower;
    p.upper_ = definition.upper;
    p.index_ = index;
    p.hidden_ = definition.isHidden;
    p.composite_ = definition.isComposite;
    p.derived_ = definition.isDerived;
    p.readOnly_ = definition.isReadOnly || definition.isDerived;
    p.settable_ = definition.isSettable;
    p.unique_ = definition.isUnique;
    p.ordered_ = definition.isOrdered;
    p.details_ = std::make_unique<meta::PropertyImpl::Details>(
        meta::PropertyImpl::Details{definition.defaultValue, definition.getter});
}

// Fills a local layout and hands it to the class in the last statement, so a property that raises
// an error halfway leaves no partial layout behind. It is called from layout(), which makes sure
// that one thread builds at a time.
void ElementAccess::buildLayout(meta::ClassImpl const& cls) {
    auto layout = std::make_unique<meta::ClassImpl::Layout>();
    // Most general class first: superclasses before subclasses, depth first.
    std::vector<meta::ClassImpl const*> order;
    // A class is appended after its superclasses, and once only: for D with superclasses B and C,
    // both derived from A, the order is A, B, C, D. Sealing each superclass on the way matters,
    // because a property added to it later would be missing from this layout.
    std::function<void(meta::ClassImpl const&)> visit = [&](meta::ClassImpl const& c) {
        if (std::find(order.begin(), order.end(), &c) != order.end()) {
            return;
        }
        for (auto const& s : c.superclasses_) {
            s.getImpl().layout();  // seals the superclass
            visit(s.getImpl());
        }
        order.push_back(&c);
    };
    visit(cls);

    auto& r = registry();
    // The access table is indexed by the process-wide property number. Finding a property's
    // storage is then one array access, at the price of entries for properties of other classes.
    layout->access.resize(r.propertyCount.load());
    for (auto const* c : order) {
        for (auto const& entry : c->ownedAttributes_) {
            auto const& name = entry.first;
            auto const& property = entry.second;
            auto const& p = property.getImpl();
            layout->allAttributes.push_back(property);
            meta::PropertyAccess access;
            // Tested first, so that a derived property gets neither a slot nor a collection, even
            // when it has many values.
            if (p.isDerived()) {
                access.where = meta::PropertyAccess::Where::Derived;
            } else if (p.isMany()) {
                access.where = meta::PropertyAccess::Where::Many;
                // The size before the push is the index of the entry about to be added. The lists
                // collections and collectionMakers grow in step, and setUp creates an element's
                // collections in the same order, so one index fits all three.
                access.index = static_cast<std::uint32_t>(layout->collections.size());
                layout->collections.push_back(&p);
                auto const* type = p.getType().get();
                meta::ClassImpl::Layout::CollectionMaker maker = nullptr;
                // The enumeration test must precede the class test, because an EnumImpl is a
                // ClassImpl too. Enumeration values are kept as int, not as references to
                // elements.
                if (type->isEnum()) {
                    maker = &makeSequence<int>;
                } else if (type->isClass()) {
                    maker = &makeReferences;
                    (p.isComposite() ? layout->compositeCollections : layout->referenceCollections)
                        .push_back(access.index);
                } else if (type->getCategory() == meta::TypeCategory::Primitive) {
                    // The visitor is given a pointer whose type alone matters: it selects the T of
                    // makeSequence and is not dereferenced.
                    maker = visitPrimitiveKind(
                        static_cast<meta::PrimitiveTypeImpl const*>(type)->getPrimitiveKind(),
                        [](auto* tag) -> meta::ClassImpl::Layout::CollectionMaker {
                            using T = std::remove_pointer_t<decltype(tag)>;
                            return &makeSequence<T>;
                        });
                } else {
                    raiseLogicError("Property \"" + narrow(p.getName()) +
                                    "\" has a type that cannot be stored.");
                }
                layout->collectionMakers.push_back(maker);
            } else {
                access.where = meta::PropertyAccess::Where::Single;
                access.index = static_cast<std::uint32_t>(layout->singles.size());
                layout->singles.push_back(&p);
                auto const* type = p.getType().get();
                std::uint8_t kind = slotEmpty;
                if (type->isEnum()) {
                    kind = slotInt;
                } else if (type->isClass()) {
                    kind = slotElement;
                    (p.isComposite() ? layout->compositeSlots : layout->referenceSlots)
                        .push_back(access.index);
                } else if (type->getCategory() == meta::TypeCategory::Primitive) {
                    // Slot kinds of primitives are the PrimitiveKind plus one, which leaves 0 to
                    // no primitive. String, at index 10 in the registry's name table, gets slot
                    // kind 11.
                    kind = static_cast<std::uint8_t>(
                        1 +
                        static_cast<int>(
                            static_cast<meta::PrimitiveTypeImpl const*>(type)->getPrimitiveKind()));
                } else {
                    raiseLogicError("Property \"" + narrow(p.getName()) +
                                    "\" has a type that cannot be stored.");
                }
                layout->singleKinds.push_back(kind);
                if (p.hasDefaultValue()) {
                    layout->defaults.push_back(property);
                }
            }
            // The count read at the start only sets the initial size; growing here keeps the write
            // below in range for a larger index.
            if (p.getIndex() >= layout->access.size()) {
                layout->access.resize(p.getIndex() + 1);
            }
            layout->access[p.getIndex()] = access;
            // A redeclared name keeps its first entry but points to the property visited last.
            // Both properties still have their own storage and both appear in allAttributes. If
            // two unrelated superclasses declare the same name and the class itself does not, the
            // one visited later is found.
            auto it = std::find_if(layout->byName.begin(), layout->byName.end(),
                                   [&](auto const& known) { return known.first == name; });
            if (it != layout->byName.end()) {
                it->second = &p;  // a subclass's own property wins
            } else {
                layout->byName.emplace_back(name, &p);
            }
        }
    }
    // The binary search of findPropertyImpl depends on this order.
    std::sort(layout->byName.begin(), layout->byName.end(),
              [](auto const& a, auto const& b) { return a.first < b.first; });
    cls.layout_ = std::move(layout);
}

// Asking for the layout seals the class, so a class is closed to new properties from its first
// instance on. The slots start out empty here, and the collections are made in layout order,
// because the indices in the access table refer to these positions.
void ElementAccess::setUp(ModelElementImpl& e, meta::ClassImpl const& cls,
                          boost::uuids::uuid const& id) {
    auto const& layout = cls.layout();
    e.class_ = &cls;
    e.id_ = id.is_nil() ? newIdentifier() : id;
    e.slots_.resize(layout.singles.size());
    e.collections_.reserve(layout.collections.size());
    for (std::size_t i = 0; i < layout.collections.size(); ++i) {
        e.collections_.push_back(layout.collectionMakers[i](e, *layout.collections[i]));
    }
}

}  // namespace detail

// --- types -----------------------------------------------------------------

namespace meta {

using detail::ElementAccess;
using detail::registry;

// Splits at the last dot: "ormel.meta.Class" gives the package "ormel.meta" and the name "Class".
// Without a dot the package stays empty and the name is the whole text.
TypeImpl::TypeImpl(std::u16string qualifiedName, TypeCategory category)
    : qualifiedName_(std::move(qualifiedName)), category_(category) {
    auto const dot = qualifiedName_.rfind(u'.');
    if (dot == std::u16string::npos) {
        name_ = qualifiedName_;
    } else {
        package_ = qualifiedName_.substr(0, dot);
        name_ = qualifiedName_.substr(dot + 1);
    }
    narrowName_ = detail::narrow(qualifiedName_);
}

// For types that do not override this, conformance is identity. ClassImpl widens it to
// superclasses.
bool TypeImpl::conformsTo(Type const& other) const {
    return other.get() == this;
}

// An empty handle is accepted and stays empty; another element must really be of the handle's
// type. The constructors of the derived handles below add their test after this one, so an element
// that is no type at all is reported as such, even when an Enum was asked for.
Type::Type(ModelElement const& element) : ModelElement(element) {
    if (element && dynamic_cast<TypeImpl*>(element.get()) == nullptr) {
        detail::raiseLogicError("The element is not a type.");
    }
}

DataType::DataType(ModelElement const& element) : Type(element) {
    if (element && dynamic_cast<DataTypeImpl*>(element.get()) == nullptr) {
        detail::raiseLogicError("The element is not a data type.");
    }
}

PrimitiveType::PrimitiveType(ModelElement const& element) : DataType(element) {
    if (element && dynamic_cast<PrimitiveTypeImpl*>(element.get()) == nullptr) {
        detail::raiseLogicError("The element is not a primitive type.");
    }
}

StructuredType::StructuredType(ModelElement const& element) : Type(element) {
    if (element && dynamic_cast<StructuredTypeImpl*>(element.get()) == nullptr) {
        detail::raiseLogicError("The element is not a structured type.");
    }
}

Class::Class(ModelElement const& element) : StructuredType(element) {
    if (element && dynamic_cast<ClassImpl*>(element.get()) == nullptr) {
        detail::raiseLogicError("The element is not a class.");
    }
}

Enum::Enum(ModelElement const& element) : Class(element) {
    if (element && dynamic_cast<EnumImpl*>(element.get()) == nullptr) {
        detail::raiseLogicError("The element is not an enumeration.");
    }
}

Property::Property(ModelElement const& element) : ModelElement(element) {
    if (element && dynamic_cast<PropertyImpl*>(element.get()) == nullptr) {
        detail::raiseLogicError("The element is not a property.");
    }
}

Class Type::metaClass() {
    return Class(registry().typeMeta);
}
Class DataType::metaClass() {
    return Class(registry().dataTypeMeta);
}
Class PrimitiveType::metaClass() {
    return Class(registry().primitiveTypeMeta);
}
Class StructuredType::metaClass() {
    return Class(registry().structuredTypeMeta);
}
Class Class::metaClass() {
    return Class(registry().classMeta);
}
Class Enum::metaClass() {
    return Class(registry().enumMeta);
}
Class Property::metaClass() {
    return Class(registry().propertyMeta);
}

// Unlike the checking constructor, this answers a mismatch with an empty handle instead of
// raising, which also lets it be noexcept. Enum::narrow works the same way.
Class Class::narrow(Type const& type) noexcept {
    if (!type || !type.get()->isClass()) {
        return {};
    }
    return Class(static_cast<ClassImpl*>(type.get()));
}

Enum Enum::narrow(Type const& type) noexcept {
    if (!type || !type.get()->isEnum()) {
        return {};
    }
    return Enum(static_cast<EnumImpl*>(type.get()));
}

// A definition without superclasses derives from ModelElement, so a class made here always has at
// least one. Empty handles and enumerations are refused before anything is allocated.
Class Class::create(ClassDefinition const& definition) {
    auto& r = registry();
    std::vector<Class> superclasses = definition.superclasses;
    if (superclasses.empty()) {
        superclasses.emplace_back(r.modelElement);
    }
    for (auto const& s : superclasses) {
        if (!s || s.get()->isEnum()) {
            detail::raiseLogicError("A superclass must be a class.");
        }
    }
    // Only the first superclass is asked for a factory, so the order of superclasses matters. This
    // has to happen before the vector is moved into the class below.
    auto factory = definition.factory ? definition.factory
                                      : ElementAccess::factory(superclasses.front().getImpl());
    auto* cls = ElementAccess::newClass(definition.qualifiedName);
    Class handle(cls);
    ElementAccess::makeMeta(*cls, r.classMeta);
    ElementAccess::setClassMetaClass(*cls, true);
    ElementAccess::setSuperclasses(*cls, std::move(superclasses));
    ElementAccess::setMarks(*cls, definition.isAbstract, definition.isHidden);
    ElementAccess::setFactory(*cls, std::move(factory));
    // Registration comes last, so that another thread calling findType or getClasses cannot get a
    // class that lacks its ancestors or factory.
    r.add(cls);
    return handle;
}

ClassImpl::ClassImpl(std::u16string qualifiedName, TypeCategory category)
    : StructuredTypeImpl(std::move(qualifiedName), category) {}

ClassImpl::~ClassImpl() = default;

bool ClassImpl::conformsTo(Type const& other) const {
    auto const* t = other.get();
    if (t == nullptr) {
        return false;
    }
    if (!t->isClass()) {
        return false;
    }
    return conformsTo(*static_cast<ClassImpl const*>(t));
}

// The list contains the class itself, so a class conforms to itself without a separate test.
bool ClassImpl::conformsTo(ClassImpl const& other) const noexcept {
    for (auto const* a : ancestors_) {
        if (a == &other) {
            return true;
        }
    }
    return false;
}

// The acquire load pairs with the release store, so a thread that sees the flag set also sees the
// finished layout and skips call_once. If buildLayout raises, the flag stays unset and call_once
// lets a later call try again.
ClassImpl::Layout const& ClassImpl::layout() const {
    if (!sealed_.load(std::memory_order_acquire)) {
        std::call_once(sealOnce_, [this] {
            ElementAccess::buildLayout(*this);
            sealed_.store(true, std::memory_order_release);
        });
    }
    return *layout_;
}

// Abstract classes, enumerations and classes without a factory are refused with the same message.
// The checks run before the factory, so a refused call creates nothing.
ModelElement ClassImpl::instantiate(Model const& model, boost::uuids::uuid const& id) const {
    auto const& factory = ElementAccess::factory(*this);
    if (abstract_ || isEnum() || !factory) {
        detail::raiseLogicError("Cannot instantiate the abstract class \"" + getNarrowName() +
                                "\".");
    }
    if (!model) {
        detail::raiseLogicError("Cannot instantiate a class without a model.");
    }
    auto impl = factory();
    if (!impl) {
        detail::raiseLogicError("The factory of \"" + getNarrowName() + "\" made no element.");
    }
    // While setUp runs, the unique_ptr still owns the element and frees it if building the layout
    // or a collection raises. Then the handle takes ownership, and attach enters an element whose
    // storage is complete into the model.
    ElementAccess::setUp(*impl, *this, id);
    ModelElement element(impl.release());
    ElementAccess::attach(model.getImpl(), element);
    return element;
}

// Works only until the class is sealed, since existing layouts and elements would have no place
// for a new property. The checks precede the allocation, so a refused definition uses up no
// property number.
Property ClassImpl::addProperty(PropertyDefinition const& definition) {
    if (ElementAccess::isSealed(*this)) {
        detail::raiseLogicError("Cannot add a property to the class \"" + getNarrowName() +
                                "\" once it is in use.");
    }
    if (!definition.type) {
        detail::raiseLogicError("A property needs a type.");
    }
    if (definition.isComposite &&
        (!definition.type.get()->isClass() || definition.type.get()->isEnum())) {
        detail::raiseLogicError("A composite property needs a class type.");
    }
    // Only the class's own properties are compared. Repeating the name of an inherited one is
    // allowed and hides it from lookup by name.
    if (ownedAttributes_.count(definition.name) != 0) {
        detail::raiseLogicError("The class \"" + getNarrowName() + "\" declares \"" +
                                detail::narrow(definition.name) + "\" twice.");
    }
    auto* p = ElementAccess::newProperty();
    Property handle(p);
    ElementAccess::fillProperty(*p, *this, definition, registry().propertyCount.fetch_add(1));
    ownedAttributes_.emplace(definition.name, handle);
    return handle;
}

// Even this query seals the class, as do the lookups by name below; properties must be added
// before the first such call.
std::vector<Property> const& ClassImpl::getAllAttributes() const {
    return layout().allAttributes;
}

PropertyImpl const* ClassImpl::findPropertyImpl(std::u16string_view name) const {
    auto const& byName = layout().byName;
    auto it = std::lower_bound(byName.begin(), byName.end(), name,
                               [](auto const& entry, std::u16string_view n) {
                                   return std::u16string_view(entry.first) < n;
                               });
    // The search yields the first name that is not less than the one wanted, which may be a
    // different name, hence the second test.
    if (it == byName.end() || it->first != name) {
        return nullptr;
    }
    return it->second;
}

Property ClassImpl::findProperty(std::u16string_view name) const {
    auto const* p = findPropertyImpl(name);
    return p == nullptr ? Property() : Property(const_cast<PropertyImpl*>(p));
}

// Treats an unknown name as an error, where findProperty returns an empty handle.
Property ClassImpl::getProperty(std::u16string_view name) const {
    auto const* p = findPropertyImpl(name);
    if (p == nullptr) {
        detail::raiseInvalidArgument("The class \"" + getNarrowName() +
                                     "\" has no property named \"" + detail::narrow(name) + "\".");
    }
    return Property(const_cast<PropertyImpl*>(p));
}

EnumImpl::EnumImpl(std::u16string qualifiedName, std::vector<EnumLiteral> literals)
    : ClassImpl(std::move(qualifiedName), TypeCategory::Enum), literals_(std::move(literals)) {}

// Both lookups scan in declaration order, so among literals with the same value or name the first
// one is returned. The pointer refers into literals_ and does not pass ownership.
EnumLiteral const* EnumImpl::findLiteral(std::int32_t value) const noexcept {
    for (auto const& l : literals_) {
        if (l.value == value) {
            return &l;
        }
    }
    return nullptr;
}

EnumLiteral const* EnumImpl::findLiteral(std::u16string_view name) const noexcept {
    for (auto const& l : literals_) {
        if (l.name == name) {
            return &l;
        }
    }
    return nullptr;
}

Enum Enum::create(std::u16string qualifiedName, std::vector<EnumLiteral> literals) {
    auto& r = registry();
    auto* e = ElementAccess::newEnum(std::move(qualifiedName), std::move(literals));
    Enum handle(e);
    ElementAccess::makeMeta(*e, r.enumMeta);
    ElementAccess::setClassMetaClass(*e, true);
    // With no superclasses the ancestor list holds just the enumeration itself, so it does not
    // conform to ModelElement. It is also marked abstract, and instantiate refuses it.
    ElementAccess::setSuperclasses(*e, {});
    ElementAccess::setMarks(*e, true, false);
    r.add(e);
    return handle;
}

PropertyImpl::PropertyImpl() noexcept = default;
PropertyImpl::~PropertyImpl() = default;

Class PropertyImpl::getOwner() const {
    return Class(owner_);
}

// The property "total" of a class "shop.Order" yields "shop.Order.total".
std::u16string PropertyImpl::getQualifiedName() const {
    return owner_->getQualifiedName() + u"." + name_;
}

Property PropertyImpl::getOpposite() const {
    return opposite_ == nullptr ? Property() : Property(opposite_);
}

// Both owning classes must still be unsealed, because the call pairs the two properties and so
// changes both sides.
void PropertyImpl::setOpposite(Property const& other) {
    if (ElementAccess::isSealed(*owner_) ||
        ElementAccess::isSealed(other.getImpl().getOwnerImpl())) {
        detail::raiseLogicError("Opposites are paired while the classes are being defined.");
    }
    ElementAccess::pairOpposites(*this, other.getImpl());
}

// The result is a reference, so the fallback must be a static that outlives the call.
Value const& PropertyImpl::getDefaultValue() const {
    static Value const none;
    return details_ ? details_->defaultValue : none;
}

// A stored value of noValueKind counts as no default, which keeps such a property out of the
// layout's list of defaults.
bool PropertyImpl::hasDefaultValue() const noexcept {
    return details_ && details_->defaultValue.getKind() != Value::noValueKind;
}

// --- registry ----------------------------------------------------------------

Type MetaRegistry::findType(std::u16string_view qualifiedName) {
    auto& r = registry();
    std::shared_lock lock(r.mutex);
    auto it = r.types.find(std::u16string(qualifiedName));
    return it == r.types.end() ? Type() : Type(it->second);
}

// Copies the list under the lock, in order of registration. Classes registered later do not appear
// in the result.
std::vector<Class> MetaRegistry::getClasses() {
    auto& r = registry();
    std::shared_lock lock(r.mutex);
    std::vector<Class> result;
    result.reserve(r.classes.size());
    for (auto* c : r.classes) {
        result.emplace_back(c);
    }
    return result;
}

PrimitiveType MetaRegistry::getPrimitiveType(PrimitiveKind kind) {
    return PrimitiveType(registry().primitives[static_cast<std::size_t>(kind)]);
}

// Compares the unqualified name: "Integer" matches, "ormel.Integer" does not. Null and unknown
// names both end in the error below, null being shown as an empty name.
Type internal::getPrimitiveTypeFromMetaRegistry(char16_t const* registryName) {
    if (registryName != nullptr) {
        for (auto* type : registry().primitives) {
            if (type->getName() == registryName) {
                return Type(type);
            }
        }
    }
    detail::raiseInvalidArgument(
        "No primitive type has the registry name \"" +
        (registryName != nullptr ? detail::narrow(registryName) : std::string()) + "\".");
}

// These handles start empty and denote no type until one is assigned to them.
Type StandardTypes::booleanMeta;
Type StandardTypes::integer8Meta;
Type StandardTypes::integer16Meta;
Type StandardTypes::integerMeta;
Type StandardTypes::integer64Meta;
Type StandardTypes::uinteger8Meta;
Type StandardTypes::uinteger16Meta;
Type StandardTypes::unlimitedNaturalMeta;
Type StandardTypes::uinteger64Meta;
Type StandardTypes::realMeta;
Type StandardTypes::stringMeta;

}  // namespace meta

meta::Class ModelElement::metaClass() {
    return meta::Class(detail::registry().modelElement);
}

}  // namespace ormel
