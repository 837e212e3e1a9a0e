/*
 * Stores the property values of a model element in slots_ and collections_, and keeps containment
 * and incoming references in step with them. Access by property goes through accessOf, which finds
 * the place in the layout of the element's class. Single values written by set or the public
 * writeSlot pass through ElementAccess::writeSlot, which checks them, moves containment and
 * records how to go back, and then through assignSlot, which updates the target's incoming_ index
 * and stores the value. destroy relies on that index to find the references it must clear, so a
 * slot must not be written around this path.
 */
#include <algorithm>
#include <unordered_set>

#include "Internal.hpp"

namespace ormel {

using detail::ElementAccess;
using Where = meta::PropertyAccess::Where;

namespace {

[[noreturn]] void raiseNotOfClass(meta::PropertyImpl const& p, meta::ClassImpl const& cls) {
    detail::raiseInvalidArgument("The property \"" + detail::narrow(p.getName()) +
                                 "\" is not a property of the class \"" + cls.getNarrowName() +
                                 "\".");
}

// Looks the property up in the layout of the element's own class. A place of None becomes an
// invalid-argument error here, so callers can treat the None case of their switch as unreachable.
meta::PropertyAccess accessOf(ModelElementImpl const& e, meta::PropertyImpl const& p) {
    auto access = ElementAccess::layout(e.getMetaClassImpl()).find(p);
    if (access.where == Where::None) {
        raiseNotOfClass(p, e.getMetaClassImpl());
    }
    return access;
}

// The element a slot refers to, or null.
ModelElementImpl* elementIn(ModelElementImpl::Slot const& slot) noexcept {
    auto const* e = std::get_if<ModelElement>(&slot);
    return e != nullptr ? e->get() : nullptr;
}

}  // namespace

ModelElementImpl::ModelElementImpl() noexcept = default;

ModelElementImpl::~ModelElementImpl() {
    // Children outliving their container must not point at it.
    for (auto& slot : slots_) {
        // Slots also hold plain references, whose target has another container or none. The test
        // on container_ leaves those targets untouched.
        if (auto* child = elementIn(slot); child != nullptr && child->container_ == this) {
            child->container_ = nullptr;
            child->containingProperty_ = nullptr;
        }
    }
    for (auto& c : collections_) {
        if (auto* refs = dynamic_cast<ReferenceCollection*>(c.get())) {
            for (auto const& item : ElementAccess::items(*refs)) {
                if (item && item.get()->container_ == this) {
                    item.get()->container_ = nullptr;
                    item.get()->containingProperty_ = nullptr;
                }
            }
        }
    }
}

meta::Class ModelElementImpl::getMetaClass() const {
    return meta::Class(const_cast<meta::ClassImpl*>(class_));
}

meta::ClassImpl const& ModelElementImpl::getMetaClassImpl() const noexcept {
    return *class_;
}

Model ModelElementImpl::getModel() const {
    return Model(model_);
}

ModelElement ModelElementImpl::getContainer() const {
    return ModelElement(container_);
}

meta::Property ModelElementImpl::getContainingProperty() const {
    return meta::Property(const_cast<meta::PropertyImpl*>(containingProperty_));
}

// --- reflective access --------------------------------------------------------

Value ModelElementImpl::get(meta::Property const& property, ReflectionPrivateTag) const {
    auto const& p = property.getImpl();
    auto const access = accessOf(*this, p);
    switch (access.where) {
        case Where::Single: {
            return ElementAccess::singleValue(property, slots_[access.index]);
        }
        // The Value points at the live collection, not at a copy, so later changes to it show
        // through. The handle to this element goes along as the owner.
        case Where::Many:
            return Value::createCollection(
                p.getType(), p.isOrdered() ? Value::sequenceKind : Value::setKind,
                collections_[access.index].get(), ModelElement(const_cast<ModelElementImpl*>(this)),
                property);
        case Where::Derived:
        case Where::None:
            break;
    }
    auto const* details = ElementAccess::details(p);
    if (details != nullptr && details->getter) {
        return details->getter(*this);
    }
    // A single-valued property whose opposite is composite stands for the container. With
    // Order.lines composite and Line.order its opposite, reading order on a line gives container_
    // only if containingProperty_ is lines; if the line sits in another property, the result is an
    // empty handle.
    if (p.hasOpposite() && p.getOpposite().getImpl().isComposite() && !p.isMany()) {
        bool const held = container_ != nullptr && containingProperty_ == p.getOpposite().get();
        return Value::createElement(held ? ModelElement(container_) : ModelElement(), p.getType());
    }
    return Value::createEmptyValue(property);
}

// A stored primitive counts as set whatever its value, so 0 and false are set; a reference needs a
// non-empty handle and a collection at least one item. Properties without storage are read through
// get and judged by what comes back, which runs any getter they have.
bool ModelElementImpl::isSet(meta::Property const& property, ReflectionPrivateTag tag) const {
    auto const& p = property.getImpl();
    auto const access = accessOf(*this, p);
    switch (access.where) {
        case Where::Single: {
            auto const& slot = slots_[access.index];
            if (auto const* e = std::get_if<ModelElement>(&slot)) {
                return static_cast<bool>(*e);
            }
            return !std::holds_alternative<std::monostate>(slot);
        }
        case Where::Many:
            return !collections_[access.index]->empty();
        case Where::Derived:
        case Where::None:
            break;
    }
    Value const v = get(property, tag);
    if (auto const* c = v.getCollection()) {
        return !c->empty();
    }
    if (auto const* e = v.getDatumOps() != nullptr && v.getDatumOps()->element != nullptr
                            ? v.getDatumOps()->element(v.getDatum())
                            : nullptr) {
        return static_cast<bool>(*e);
    }
    return v.hasDatum();
}

namespace {

// The slot value a single value stands for, checked against the slot kind.
ModelElementImpl::Slot slotFromValue(meta::PropertyImpl const& p, std::uint8_t kind,
                                     Value const& value) {
    using Slot = ModelElementImpl::Slot;
    // Both a value of no kind and a single value without datum mean unset, so writing either one
    // empties the slot.
    if (value.getKind() == Value::noValueKind ||
        (value.getKind() == Value::singleKind && !value.hasDatum())) {
        return Slot();
    }
    if (value.getKind() != Value::singleKind || value.isCollection()) {
        value.raiseIncompatible();
    }
    auto const* ops = value.getDatumOps();
    if (kind == detail::slotElement) {
        if (ops == nullptr || ops->element == nullptr) {
            value.raiseIncompatible();
        }
        ModelElement const& element = *ops->element(value.getDatum());
        if (!element) {
            return Slot();
        }
        if (!element.get()->getMetaClassImpl().conformsTo(p.getType())) {
            value.raiseIncompatible();
        }
        return Slot(std::in_place_type<ModelElement>, element);
    }
    Slot slot;
    bool matched = false;
    // Alternative 0 of Slot is the empty one, so primitive kinds sit one higher as slot kinds:
    // slot kind 1 is primitive kind 0. The callback takes T from its tag argument, and matched
    // stays false if the datum cannot be read as T.
    detail::visitPrimitiveKind(static_cast<meta::PrimitiveKind>(kind - 1), [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        if (auto const* datum = value.getDatumAs<T>()) {
            slot.emplace<T>(*datum);
            matched = true;
        }
    });
    if (!matched) {
        value.raiseIncompatible();
    }
    return slot;
}

}  // namespace

void ModelElementImpl::set(meta::Property const& property, Value const& value,
                           ReflectionPrivateTag) {
    auto const& p = property.getImpl();
    auto const access = accessOf(*this, p);
    if (p.isDerived() || p.isReadOnly()) {
        detail::raiseLogicError("Cannot write the read-only property \"" +
                                detail::narrow(p.getQualifiedName()) + "\".");
    }
    if (access.where == Where::Many) {
        auto& collection = *collections_[access.index];
        if (auto const* source = value.getCollection()) {
            collection.assignFrom(*source);
            return;
        }
        if (value.isCollection() || value.getKind() < Value::sequenceKind) {
            value.raiseIncompatible();
        }
        if (!value.hasDatum()) {
            collection.clear();
            return;
        }
        // A plain sequence: its items become the whole content.
        collection.clear();
        auto const* type = p.getType().get();
        if (type->isClass() && !type->isEnum()) {
            auto const* items = value.getDatumAs<std::vector<ModelElement>>();
            if (items == nullptr) {
                value.raiseIncompatible();
            }
            for (auto const& item : *items) {
                static_cast<ReferenceCollection&>(collection).add(item);
            }
            return;
        }
        bool done = false;
        // Enumeration literals are handled as integers, so an enum property takes a vector of the
        // Integer kind's type.
        auto const kind =
            type->isEnum() ? meta::PrimitiveKind::Integer
                           : static_cast<meta::PrimitiveTypeImpl const*>(type)->getPrimitiveKind();
        detail::visitPrimitiveKind(kind, [&](auto* tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            if (auto const* items = value.getDatumAs<std::vector<T>>()) {
                static_cast<PrimitiveSequence<T>&>(collection).append(*items);
                done = true;
            }
        });
        if (!done) {
            value.raiseIncompatible();
        }
        return;
    }
    auto const kind = ElementAccess::layout(*class_).singleKinds[access.index];
    ElementAccess::writeSlot(*this, p, access.index, slotFromValue(p, kind, value));
}

ModelElementImpl::Slot const& ModelElementImpl::readSlot(meta::Property const& property) const {
    auto const& p = property.getImpl();
    auto const access = accessOf(*this, p);
    if (access.where != Where::Single) {
        detail::raiseLogicError("The property \"" + detail::narrow(p.getName()) +
                                "\" has no stored single value.");
    }
    return slots_[access.index];
}

void ModelElementImpl::writeSlot(meta::Property const& property, Slot value) {
    auto const& p = property.getImpl();
    auto const access = accessOf(*this, p);
    if (access.where != Where::Single) {
        detail::raiseLogicError("The property \"" + detail::narrow(p.getName()) +
                                "\" has no stored single value.");
    }
    auto const kind = ElementAccess::layout(*class_).singleKinds[access.index];
    // The kinds in the layout are Slot alternative indexes, so index() can be compared with them
    // directly. The empty alternative is accepted for any kind and unsets the property.
    if (value.index() != detail::slotEmpty && value.index() != kind) {
        detail::raiseLogicError("The value does not have the type of the property \"" +
                                detail::narrow(p.getName()) + "\".");
    }
    if (auto* e = elementIn(value);
        e != nullptr && !e->getMetaClassImpl().conformsTo(p.getType())) {
        detail::raiseLogicError("The element does not conform to the type of the property \"" +
                                detail::narrow(p.getName()) + "\".");
    }
    ElementAccess::writeSlot(*this, p, access.index, std::move(value));
}

AbstractOwnedCollection& ModelElementImpl::getCollection(meta::Property const& property) const {
    auto const& p = property.getImpl();
    auto const access = accessOf(*this, p);
    if (access.where != Where::Many) {
        detail::raiseLogicError("The property \"" + detail::narrow(p.getName()) +
                                "\" holds no collection.");
    }
    return *collections_[access.index];
}

ReferenceCollection& ModelElementImpl::getReferences(meta::Property const& property) const {
    auto* refs = dynamic_cast<ReferenceCollection*>(&getCollection(property));
    if (refs == nullptr) {
        detail::raiseLogicError("The property does not hold a collection of elements.");
    }
    return *refs;
}

void ModelElementImpl::initialize() {
    if (destroyed_) {
        return;
    }
    auto const& layout = ElementAccess::layout(*class_);
    for (auto const& property : layout.defaults) {
        if (wantsDefault(property)) {
            set(property, property.getImpl().getDefaultValue(),
                ReflectionPrivateTag::PUBLIC_ACCESS);
        }
    }
}

namespace {

// The element whose initialize(filled) runs on this thread, and its filled properties. Nested
// initialisers of other elements (its default children's) are not affected.
struct Filling {
    ModelElementImpl const* element = nullptr;
    std::vector<meta::PropertyImpl const*> const* filled = nullptr;
};
thread_local Filling filling;

}  // namespace

void ModelElementImpl::initialize(std::vector<meta::PropertyImpl const*> const& filled) {
    struct Restore {
        // The member initialiser copies the outer filling before the assignment below replaces it,
        // and the destructor puts it back, also when a default raises. So if A's default creates B
        // and B runs initialize(filled) itself, A's remaining defaults are still tested against
        // A's list.
        Filling saved = filling;
        ~Restore() { filling = saved; }
    } restore;
    filling = {this, &filled};
    initialize();
}

bool ModelElementImpl::wantsDefault(meta::Property const& property) const noexcept {
    // With filled holding name and defaults listing name and size, only size is wanted. For
    // another element the first test already answers true, so a null filled pointer is not
    // touched.
    return filling.element != this || std::find(filling.filled->begin(), filling.filled->end(),
                                                property.get()) == filling.filled->end();
}

// --- proxies ---------------------------------------------------------------

bool ModelElementImpl::isProxy() const noexcept {
    return proxyResolver_ != nullptr;
}

ModelElement ModelElementImpl::resolveProxy() const {
    if (proxyResolver_ == nullptr) {
        return ModelElement(const_cast<ModelElementImpl*>(this));
    }
    // The resolver runs on each call; its result is not kept here.
    return (*proxyResolver_)();
}

ModelElement ModelElementImpl::createProxy(meta::Class const& cls,
                                           std::function<ModelElement()> resolve) {
    auto const& c = cls.getImpl();
    auto const& factory = ElementAccess::factory(c);
    if (!factory || c.isEnum()) {
        detail::raiseLogicError("Cannot make a proxy of \"" + c.getNarrowName() + "\".");
    }
    auto impl = factory();
    ElementAccess::setUp(*impl, c, {});
    ElementAccess::setProxy(*impl, std::move(resolve));
    return ModelElement(impl.release());
}

// --- containment and destruction -------------------------------------------

void ElementAccess::setContainer(ModelElementImpl& child, ModelElementImpl* container,
                                 meta::PropertyImpl const* property) {
    // No change means no recorded step, so callers may repeat a call that has already taken
    // effect.
    if (child.container_ == container && child.containingProperty_ == property) {
        return;
    }
    if (auto* t = recordingFor(child)) {
        // The step restores both fields directly, without calling setContainer again, so running
        // it records nothing new. Its handles hold the child and the old container for as long as
        // the step exists.
        record(*t, [c = ModelElement(&child), old = ModelElement(child.container_),
                    oldProperty = child.containingProperty_]() {
            c.get()->container_ = old.get();
            c.get()->containingProperty_ = oldProperty;
        });
    }
    child.container_ = container;
    child.containingProperty_ = property;
}

void ElementAccess::removeFromContainer(ModelElementImpl& child) {
    auto* container = child.container_;
    auto const* property = child.containingProperty_;
    if (container == nullptr) {
        return;
    }
    auto const access = layout(*container->class_).find(*property);
    if (access.where == Where::Many) {
        static_cast<ReferenceCollection&>(*container->collections_[access.index])
            .remove(ModelElement(&child));
    } else if (access.where == Where::Single) {
        writeSlot(*container, *property, access.index, ModelElementImpl::Slot());
    }
    setContainer(child, nullptr, nullptr);
}

void ElementAccess::adopt(ModelElementImpl& owner, meta::PropertyImpl const& property,
                          ModelElementImpl& child) {
    if (child.model_ == nullptr || child.model_ != owner.model_) {
        detail::raiseLogicError("Cannot contain an element of another model.");
    }
    // Walks from the owner up to its root. With A containing B and B containing C, putting A into
    // C visits C, B, A and raises there; without this the container chain would become a loop and
    // such a walk would not end.
    for (auto const* e = &owner; e != nullptr; e = e->container_) {
        if (e == &child) {
            detail::raiseLogicError("Cannot make an element contain itself.");
        }
    }
    if (child.container_ == &owner && child.containingProperty_ == &property) {
        return;
    }
    // The old container may hold the last handle to the child, so this one keeps it alive between
    // leaving and arriving.
    ModelElement keep(&child);
    removeFromContainer(child);
    setContainer(child, &owner, &property);
}

void ElementAccess::writeSlot(ModelElementImpl& e, meta::PropertyImpl const& property,
                              std::uint32_t slot, ModelElementImpl::Slot value) {
    if (e.destroyed_) {
        detail::raiseLogicError("Cannot change an element that is destroyed.");
    }
    auto& current = e.slots_[slot];
    if (property.isComposite()) {
        auto* oldChild = elementIn(current);
        auto* newChild = elementIn(value);
        // Without this return, adopt would accept the child as already in place, and the code
        // below would then clear its container while the slot still holds it. It also skips the
        // case where both are empty.
        if (oldChild == newChild) {
            return;
        }
        if (newChild != nullptr) {
            if (newChild->destroyed_) {
                detail::raiseLogicError("Cannot refer to a destroyed element.");
            }
            // adopt runs before the old child is released, so if one of its checks raises, the
            // slot and the old child are unchanged.
            adopt(e, property, *newChild);
        }
        if (oldChild != nullptr && oldChild->container_ == &e) {
            setContainer(*oldChild, nullptr, nullptr);
        }
    } else if (auto* target = elementIn(value); target != nullptr && target->destroyed_) {
        detail::raiseLogicError("Cannot refer to a destroyed element.");
    }
    // Composite children are tracked by container_, so their slots are not entered in incoming_.
    bool const indexed = !property.isComposite();
    if (auto* t = recordingFor(e)) {
        // The step keeps a copy of the old value and calls assignSlot, not writeSlot: containment
        // is restored by the steps that setContainer records itself, and nothing new is recorded.
        record(*t, [owner = ModelElement(&e), slot, old = current, indexed]() mutable {
            assignSlot(*owner.get(), slot, std::move(old), indexed);
        });
    }
    assignSlot(e, slot, std::move(value), indexed);
}

void ElementAccess::assignSlot(ModelElementImpl& e, std::uint32_t slot,
                               ModelElementImpl::Slot value, bool indexed) {
    auto& current = e.slots_[slot];
    if (indexed) {
        // Linking comes first because it may allocate and fail, and then neither the slot nor the
        // old link has changed; unlinking is noexcept. current must still hold the old value here,
        // so the store comes last.
        linkReference(e, slot, elementIn(value));
        unlinkReference(e, slot, elementIn(current));
    }
    current = std::move(value);
    noteChanged(e);
}

// --- incoming references ------------------------------------------------------

void ElementAccess::linkReference(ModelElementImpl& source, std::uint32_t location,
                                  ModelElementImpl* target) {
    // Only references within one model are indexed. A source with no model, or a target in another
    // one, is skipped without error.
    if (target == nullptr || source.model_ == nullptr || source.model_ != target->model_) {
        return;
    }
    if (!target->incoming_) {
        target->incoming_ = std::make_unique<detail::IncomingReferences>();
    }
    target->incoming_->add({&source, location});
}

void ElementAccess::unlinkReference(ModelElementImpl& source, std::uint32_t location,
                                    ModelElementImpl* target) noexcept {
    // Must apply the same model test as linkReference, and must run while source.model_ is still
    // set, or the entry stays behind in the target.
    if (target == nullptr || source.model_ == nullptr || source.model_ != target->model_ ||
        !target->incoming_) {
        return;
    }
    target->incoming_->remove({&source, location});
}

void ElementAccess::leaveModel(ModelElementImpl& e) noexcept {
    // Takes back the entries this element made in others, then drops the entries others made in
    // it. Slots and collections keep their contents, which lets enterModel rebuild the entries
    // from them.
    auto const& layout = ElementAccess::layout(*e.class_);
    for (auto index : layout.referenceSlots) {
        unlinkReference(e, index, elementIn(e.slots_[index]));
    }
    for (auto index : layout.referenceCollections) {
        auto const& refs = static_cast<ReferenceCollection const&>(*e.collections_[index]);
        for (auto const& item : refs.getItems()) {
            // manyBit marks a collection location, so collection 2 and slot 2 give different
            // entries.
            unlinkReference(e, index | detail::manyBit, item.get());
        }
    }
    e.incoming_.reset();
}

void ElementAccess::enterModel(ModelElementImpl& e) {
    // Rebuilds only the outgoing entries. A reference is linked only if both ends have the same
    // model_, so callers set it on all the elements first.
    auto const& layout = ElementAccess::layout(*e.class_);
    for (auto index : layout.referenceSlots) {
        linkReference(e, index, elementIn(e.slots_[index]));
    }
    for (auto index : layout.referenceCollections) {
        auto const& refs = static_cast<ReferenceCollection const&>(*e.collections_[index]);
        for (auto const& item : refs.getItems()) {
            linkReference(e, index | detail::manyBit, item.get());
        }
    }
}

namespace {

void collectContained(ModelElementImpl& e, std::vector<ModelElementImpl*>& out) {
    // Puts the element before what it contains: with A holding B and B holding C, out becomes A,
    // B, C. The container tests below pass over a child that a composite place holds but that
    // names another container.
    out.push_back(&e);
    auto const& layout = ElementAccess::layout(e.getMetaClassImpl());
    for (auto index : layout.compositeSlots) {
        if (auto* child = elementIn(ElementAccess::slots(e)[index]);
            child != nullptr && ElementAccess::container(*child) == &e) {
            collectContained(*child, out);
        }
    }
    for (auto index : layout.compositeCollections) {
        auto& refs = static_cast<ReferenceCollection&>(*ElementAccess::collections(e)[index]);
        for (auto const& item : refs.getItems()) {
            if (item && ElementAccess::container(*item.get()) == &e) {
                collectContained(*item.get(), out);
            }
        }
    }
}

}  // namespace

void ModelElementImpl::destroy() {
    if (destroyed_) {
        return;
    }
    // An element outside a model is only marked; what it contains is not visited.
    if (model_ == nullptr) {
        destroyed_ = true;
        return;
    }
    // Leaving the container may drop the last other handle to this element, and the code below
    // still uses it.
    ModelElement keep(this);
    ModelImpl& model = *model_;
    std::vector<ModelElementImpl*> removed;
    collectContained(*this, removed);
    std::unordered_set<ModelElementImpl const*> const gone(removed.begin(), removed.end());

    // Done while model_ is still set and destroyed_ still false: writeSlot raises for a destroyed
    // element, and unlinkReference does nothing without a model. Contained elements keep their own
    // container links here.
    ElementAccess::removeFromContainer(*this);

    // References to what goes, from what stays and among what goes: every
    // holder is in the incoming references of what goes.
    std::vector<detail::IncomingReferences::Holder> holders;
    for (auto const* target : removed) {
        if (auto const* incoming = ElementAccess::incoming(*target)) {
            // The holders are copied out first because the writes below change the same indexes
            // through unlinkReference.
            incoming->forEachHolder([&](auto const& holder) { holders.push_back(holder); });
        }
    }
    // Sorting puts equal entries side by side for std::unique. If one collection refers to two
    // removed elements, both report the same source and location; after this the collection is
    // visited once, and removeItems gets the whole set.
    std::sort(holders.begin(), holders.end(), [](auto const& a, auto const& b) {
        return a.source->sequence_ != b.source->sequence_
                   ? a.source->sequence_ < b.source->sequence_
                   : a.location < b.location;
    });
    holders.erase(std::unique(holders.begin(), holders.end()), holders.end());
    for (auto const& holder : holders) {
        auto& e = *holder.source;
        if ((holder.location & detail::manyBit) != 0) {
            auto& refs = static_cast<ReferenceCollection&>(
                *e.collections_[holder.location & ~detail::manyBit]);
            ElementAccess::removeItems(refs, gone);
        } else {
            auto const& layout = ElementAccess::layout(*e.class_);
            ElementAccess::writeSlot(e, *layout.singles[holder.location], holder.location, Slot());
        }
    }

    std::vector<ModelElement> taken;
    taken.reserve(removed.size());
    for (auto* element : removed) {
        if (element->model_ != &model) {
            continue;
        }
        // Must come before model_ is cleared, since unlinkReference returns early for a source
        // without a model.
        ElementAccess::leaveModel(*element);
        if (auto handle = ElementAccess::untable(model, *element)) {
            taken.push_back(std::move(handle));
        }
        element->model_ = nullptr;
        element->destroyed_ = true;
    }
    ElementAccess::changedStructure(model);
    if (auto* t = ElementAccess::recording(&model)) {
        ElementAccess::record(*t, [m = Model(&model), taken]() {
            auto& table = m.getImpl();
            for (auto const& element : taken) {
                ElementAccess::retable(table, element);
                element.get()->model_ = m.get();
                element.get()->destroyed_ = false;
                ElementAccess::noteChanged(*element.get());
            }
            // A second loop, because linkReference needs both ends in the model: if A comes before
            // B and refers to it, linking A inside the first loop would miss B, whose model_ is
            // still null.
            for (auto const& element : taken) {
                ElementAccess::enterModel(*element.get());
            }
            ElementAccess::changedStructure(table);
        });
    }
    ElementAccess::compactTable(model);
}

}  // namespace ormel
