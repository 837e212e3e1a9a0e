#pragma once

// Framework internals shared by the sources: class layouts, the meta
// registry and the element operations that bypass the public checks.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "IncomingReferences.hpp"
#include "ormel/ormel.hpp"

namespace ormel::meta {

struct PropertyImpl::Details {
    Value defaultValue;
    std::function<Value(ModelElementImpl const&)> getter;
};

// Where an element keeps the value of one property of its class.
struct PropertyAccess {
    enum class Where : std::uint8_t { None, Single, Many, Derived };
    Where where = Where::None;
    std::uint32_t index = 0;
};

struct ClassImpl::Layout {
    using CollectionMaker = std::unique_ptr<AbstractOwnedCollection> (*)(ModelElementImpl&,
                                                                         PropertyImpl const&);
    std::vector<Property> allAttributes;
    std::vector<std::pair<std::u16string, PropertyImpl const*>> byName;  // sorted
    std::vector<PropertyAccess> access;                                  // by property index
    std::vector<PropertyImpl const*> singles;                            // by slot
    std::vector<std::uint8_t> singleKinds;  // the Slot alternative each slot holds
    std::vector<PropertyImpl const*> collections;
    std::vector<CollectionMaker> collectionMakers;
    std::vector<std::uint32_t> referenceSlots;
    std::vector<std::uint32_t> compositeSlots;
    std::vector<std::uint32_t> referenceCollections;
    std::vector<std::uint32_t> compositeCollections;
    std::vector<Property> defaults;

    PropertyAccess find(PropertyImpl const& property) const noexcept {
        auto index = property.getIndex();
        return index < access.size() ? access[index] : PropertyAccess{};
    }
};

}  // namespace ormel::meta

// Private to this library: not exported from its shared object. (The nested classes above take
// their enclosing class's visibility.)
#pragma GCC visibility push(hidden)

namespace ormel::detail {

// Slot alternatives.
inline constexpr std::uint8_t slotEmpty = 0;
inline constexpr std::uint8_t slotInt = 4;
inline constexpr std::uint8_t slotString = 11;
inline constexpr std::uint8_t slotElement = 12;

boost::uuids::uuid newIdentifier();

struct Registry {
    std::shared_mutex mutex;
    std::vector<meta::ClassImpl*> classes;
    std::unordered_map<std::u16string, meta::TypeImpl*> types;
    std::array<meta::PrimitiveTypeImpl*, meta::primitiveKindCount> primitives{};
    std::atomic<std::uint32_t> propertyCount{0};
    meta::ClassImpl* namedElementMeta = nullptr;
    meta::ClassImpl* typeMeta = nullptr;
    meta::ClassImpl* structuredTypeMeta = nullptr;
    meta::ClassImpl* classMeta = nullptr;
    meta::ClassImpl* enumMeta = nullptr;
    meta::ClassImpl* dataTypeMeta = nullptr;
    meta::ClassImpl* primitiveTypeMeta = nullptr;
    meta::ClassImpl* propertyMeta = nullptr;
    meta::ClassImpl* modelElement = nullptr;

    void add(meta::TypeImpl* type);
};

Registry& registry();

struct ElementAccess {
    // --- meta level
    static void makeMeta(ModelElementImpl& element, meta::ClassImpl const* metaClass) noexcept {
        element.immortal_ = true;
        element.class_ = metaClass;
    }
    static void setClassMetaClass(meta::TypeImpl& type, bool value) noexcept {
        type.classMetaClass_ = value;
    }
    static meta::ClassImpl::Layout const& layout(meta::ClassImpl const& cls) {
        return cls.layout();
    }
    static void buildLayout(meta::ClassImpl const& cls);
    static meta::PrimitiveTypeImpl* newPrimitive(std::u16string name, meta::PrimitiveKind kind) {
        return new meta::PrimitiveTypeImpl(std::move(name), kind);
    }
    static meta::ClassImpl* newClass(std::u16string name) {
        return new meta::ClassImpl(std::move(name), meta::TypeCategory::Class);
    }
    static meta::EnumImpl* newEnum(std::u16string name, std::vector<meta::EnumLiteral> literals) {
        return new meta::EnumImpl(std::move(name), std::move(literals));
    }
    static meta::PropertyImpl* newProperty() { return new meta::PropertyImpl(); }
    static void setSuperclasses(meta::ClassImpl& cls, std::vector<meta::Class> superclasses);
    static void setFactory(meta::ClassImpl& cls,
                           std::function<std::unique_ptr<ModelElementImpl>()> factory) {
        cls.factory_ = std::move(factory);
    }
    static void setMarks(meta::ClassImpl& cls, bool isAbstract, bool isHidden) noexcept {
        cls.abstract_ = isAbstract;
        cls.hidden_ = isHidden;
    }
    static std::function<std::unique_ptr<ModelElementImpl>()> const& factory(
        meta::ClassImpl const& cls) noexcept {
        return cls.factory_;
    }
    static bool isSealed(meta::ClassImpl const& cls) noexcept {
        return cls.sealed_.load(std::memory_order_acquire);
    }
    static std::map<std::u16string, meta::Property>& ownedAttributes(
        meta::ClassImpl& cls) noexcept {
        return cls.ownedAttributes_;
    }
    static void fillProperty(meta::PropertyImpl& p, meta::ClassImpl& owner,
                             meta::PropertyDefinition const& definition, std::uint32_t index);
    static meta::PropertyImpl::Details const* details(meta::PropertyImpl const& p) noexcept {
        return p.details_.get();
    }
    static void pairOpposites(meta::PropertyImpl& a, meta::PropertyImpl& b) noexcept {
        a.opposite_ = &b;
        b.opposite_ = &a;
    }

    // --- elements
    static ModelImpl* model(ModelElementImpl const& e) noexcept { return e.model_; }
    static ModelElementImpl* container(ModelElementImpl const& e) noexcept { return e.container_; }
    static meta::PropertyImpl const* containingProperty(ModelElementImpl const& e) noexcept {
        return e.containingProperty_;
    }
    static std::vector<ModelElementImpl::Slot>& slots(ModelElementImpl& e) noexcept {
        return e.slots_;
    }
    static std::vector<std::unique_ptr<AbstractOwnedCollection>>& collections(
        ModelElementImpl& e) noexcept {
        return e.collections_;
    }
    // Gives a fresh implementation object its class, identifier and storage.
    static void setUp(ModelElementImpl& e, meta::ClassImpl const& cls,
                      boost::uuids::uuid const& id);
    static void detachFromModel(ModelElementImpl& e) noexcept;
    static void setProxy(ModelElementImpl& e, std::function<ModelElement()> resolve) {
        e.proxyResolver_ = std::make_unique<std::function<ModelElement()>>(std::move(resolve));
    }

    // The open transaction changes are recorded in, or null.
    static Transaction* recording(ModelImpl* model) noexcept;
    static Transaction* recording(ModelElementImpl const& e) noexcept {
        return recording(e.model_);
    }
    static std::uint64_t transactionId(Transaction const& t) noexcept { return t.id_; }
    static void record(Transaction& t, std::function<void()> undo) {
        t.undo_.push_back(std::move(undo));
    }

    // Sets the container link of child (recorded).
    static void setContainer(ModelElementImpl& child, ModelElementImpl* container,
                             meta::PropertyImpl const* property);
    // Takes child out of its container's property (recorded).
    static void removeFromContainer(ModelElementImpl& child);
    // Checks that child may be contained by owner, then moves it there.
    static void adopt(ModelElementImpl& owner, meta::PropertyImpl const& property,
                      ModelElementImpl& child);
    // Writes a stored single value with containment bookkeeping (recorded).
    static void writeSlot(ModelElementImpl& e, meta::PropertyImpl const& property,
                          std::uint32_t slot, ModelElementImpl::Slot value);

    // --- incoming references
    // An element's incoming references list every reference held in a
    // non-composite slot or collection of an element of the same model
    // (both in it, so neither destroyed). Every write of such a slot or
    // collection, its undo, and every entry into or exit from the model keeps
    // them exact.
    static void linkReference(ModelElementImpl& source, std::uint32_t location,
                              ModelElementImpl* target);
    static void unlinkReference(ModelElementImpl& source, std::uint32_t location,
                                ModelElementImpl* target) noexcept;
    // Before e leaves its model: its references are no longer counted by
    // their targets, and nothing in the model refers to it any more.
    static void leaveModel(ModelElementImpl& e) noexcept;
    // After e is back in its model: its references count again.
    static void enterModel(ModelElementImpl& e);
    static IncomingReferences const* incoming(ModelElementImpl const& e) noexcept {
        return e.incoming_.get();
    }
    // Assigns a slot, keeping the incoming references of a reference slot.
    static void assignSlot(ModelElementImpl& e, std::uint32_t slot, ModelElementImpl::Slot value,
                           bool indexed);

    // --- models
    static void attach(ModelImpl& model, ModelElement const& element);
    // Takes element out of the table, leaving its entry empty; returns the
    // table's handle (empty when it was not there).
    static ModelElement untable(ModelImpl& model, ModelElementImpl const& element) noexcept;
    // Puts element back at the place of its sequence.
    static void retable(ModelImpl& model, ModelElement const& element);
    // Drops the empty entries once no transaction can refill them and they
    // outnumber the live ones.
    static void compactTable(ModelImpl& model) noexcept;
    static void changedStructure(ModelImpl& model) noexcept { ++model.structureVersion_; }

    // --- values
    static Value singleValue(meta::Property const& property, ModelElementImpl::Slot const& slot);
    static void setMeta(Value& v, ValueMeta meta, std::int32_t kind) {
        v.meta_ = std::move(meta);
        v.kind_ = kind;
    }
    static void setCollection(Value& v, CollectionBase* collection, ModelElement owner) {
        v.collection_ = true;
        v.datum_ = collection;
        v.owner_ = std::move(owner);
    }
    template <class T>
    static void emplace(Value& v, T&& datum) {
        v.emplace(std::forward<T>(datum));
    }
    static std::vector<ModelElement> const& items(ReferenceCollection const& c) noexcept {
        return c.items_;
    }
    // Forgets the items without any bookkeeping (the model is going away).
    static void dropItems(ReferenceCollection& c) noexcept { c.dropItems(); }
    static void removeItems(ReferenceCollection& c,
                            std::unordered_set<ModelElementImpl const*> const& gone) {
        c.removeItems(gone);
    }
};

std::string narrow(std::u16string_view text);

}  // namespace ormel::detail

#pragma GCC visibility pop
