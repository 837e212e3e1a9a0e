/*
 * Keeps the lookup tables that adapt reading and writing to particular classes. Registration
 * checks its arguments and stores an entry; the find methods walk the entries in registration
 * order and take the first that fits, so the order of registration decides between overlapping
 * classes.
 */
#include "ormel/detail/Raise.hpp"
#include "ormel/io/ParseCustomizer.hpp"
#include "ormel/io/Parser.hpp"
#include "ormel/io/SerializeCustomizer.hpp"
#include "ormel/io/Serializer.hpp"
#include "ormel/meta/PrimitiveType.hpp"

namespace ormel::io {

Parser::~Parser() = default;
Serializer::~Serializer() = default;

void ParseCustomizer::registerIdentifierProcessor(meta::Class const& cls,
                                                  IdentifierProcessor processor) {
    if (!cls || !processor) {
        detail::raiseInvalidArgument("An identifier processor needs a class and a function.");
    }
    // Registering a class again swaps its function but keeps its place, so its rank among
    // overlapping classes does not change.
    for (auto& entry : processors_) {
        if (entry.first == cls) {
            entry.second = std::move(processor);
            return;
        }
    }
    processors_.emplace_back(cls, std::move(processor));
}

// A processor also serves classes that conform to its own, so one registered for a base class
// before a subclass hides the subclass's. The pointer leads into processors_; use it before
// registering more.
IdentifierProcessor const* ParseCustomizer::findIdentifierProcessor(
    meta::Class const& cls) const noexcept {
    if (!cls) {
        return nullptr;
    }
    for (auto const& [registered, processor] : processors_) {
        if (cls->conformsTo(registered.getImpl())) {
            return &processor;
        }
    }
    return nullptr;
}

void SerializeCustomizer::registerIdProperty(meta::Property const& property, bool includeSubclasses,
                                             meta::Class const& forClass) {
    if (!property) {
        detail::raiseInvalidArgument("An id property is needed.");
    }
    auto const* type = property->getType().get();
    // The category test must come before the cast, which is valid for primitive types alone.
    if (property->isMany() || type == nullptr ||
        type->getCategory() != meta::TypeCategory::Primitive ||
        static_cast<meta::PrimitiveTypeImpl const*>(type)->getPrimitiveKind() !=
            meta::PrimitiveKind::String) {
        detail::raiseInvalidArgument("An id property must be a single-valued String.");
    }
    idProperties_.push_back(
        {property, forClass ? forClass : property->getOwner(), includeSubclasses});
}

meta::Property SerializeCustomizer::findIdProperty(meta::ClassImpl const& cls) const noexcept {
    for (auto const& entry : idProperties_) {
        auto const& forClass = entry.forClass.getImpl();
        // Without subclasses the class itself must match, compared by address.
        if (entry.includeSubclasses ? cls.conformsTo(forClass) : &cls == &forClass) {
            // The element must have the property at all.
            if (cls.conformsTo(entry.property->getOwnerImpl())) {
                return entry.property;
            }
        }
    }
    return {};
}

}  // namespace ormel::io
