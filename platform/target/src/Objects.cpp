#include <stdexcept>

#include "TargetMeta.hpp"
#include "foundation/core/except/AnonymousInternalException.hpp"
#include "ormel/Value.hpp"
#include "ormel/detail/Raise.hpp"
#include "target/Alias.hpp"
#include "target/Board.hpp"
#include "target/BuildMethod.hpp"
#include "target/FPGA.hpp"
#include "target/Processor.hpp"
#include "target/detail/ElementOperations.hpp"

namespace target {
namespace {

using detail::meta;
using ormel::ModelElement;
using ormel::ModelElementImpl;
using ormel::meta::Property;

constexpr auto publicAccess = ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;

std::u16string text(ModelElementImpl const& element, Property const& property) {
    auto const* value = element.peek<std::u16string>(property);
    return value != nullptr ? *value : std::u16string();
}

ModelElement element(ModelElementImpl const& owner, Property const& property) {
    auto const* value = owner.peek<ModelElement>(property);
    return value != nullptr ? *value : ModelElement();
}

void setElement(ModelElementImpl& owner, Property const& property, ModelElement const& value) {
    owner.set(property, ormel::Value::createElement(value, property->getType()), publicAccess);
}

}  // namespace

// Data

bool Data::Impl::equalTo(Data const& other) const {
    return detail::equalElements(ModelElement(const_cast<Impl*>(this)), other);
}

void Data::Impl::validate() const {}

void Data::Impl::copyFrom(Data const& source) {
    if (!source) {
        ormel::detail::raiseInvalidArgument("Cannot copy from an empty object.");
    }
    detail::copyProperties(*this, *source.get());
}

// Object

std::u16string Object::Impl::getId() const {
    std::u16string id;
    appendId(id);
    return id;
}

void Object::Impl::appendId(std::u16string& out) const {
    if (auto const* name = peek<std::u16string>(meta().objectName)) {
        out.append(*name);
    }
}

std::u16string Object::Impl::getName() const {
    return text(*this, meta().objectName);
}

void Object::Impl::setName(std::u16string const& name) {
    setSingle(meta().objectName, name);
}

// Alias

Object Alias::Impl::getFor() const {
    return Object(element(*this, meta().aliasFor));
}

void Alias::Impl::setFor(Object const& object) {
    setElement(*this, meta().aliasFor, object);
}

void Alias::Impl::validate() const {
    if (!getFor()) {
        throw foundation::core::except::detail::AnonymousInternalException<std::invalid_argument>(
            std::invalid_argument("An alias must stand for an object."));
    }
}

// physical::Component

void physical::Component::Impl::appendId(std::u16string& out) const {
    auto const* name = peek<std::u16string>(meta().objectName);
    if (name == nullptr || name->empty()) {
        return;
    }
    auto const* manufacturer = peek<std::u16string>(meta().componentManufacturer);
    if (manufacturer != nullptr && !manufacturer->empty()) {
        out.reserve(out.size() + manufacturer->size() + 2 + name->size());
        out.append(*manufacturer).append(u"->");
    }
    out.append(*name);
}

std::u16string physical::Component::Impl::getManufacturer() const {
    return text(*this, meta().componentManufacturer);
}

void physical::Component::Impl::setManufacturer(std::u16string const& manufacturer) {
    setSingle(meta().componentManufacturer, manufacturer);
}

// compatibility::HardwareImplementationComponent

using HardwareComponentImpl = compatibility::HardwareImplementationComponent::Impl;

compatibility::HardwareImplementationPlatform HardwareComponentImpl::getPlatform() const {
    auto const* value = peek<int>(meta().hardwarePlatform);
    return static_cast<compatibility::HardwareImplementationPlatform>(value != nullptr ? *value
                                                                                       : 0);
}

void HardwareComponentImpl::setPlatform(compatibility::HardwareImplementationPlatform platform) {
    setSingle(meta().hardwarePlatform, static_cast<int>(platform));
}

bool HardwareComponentImpl::isExcluded() const {
    auto const* value = peek<bool>(meta().hardwareExcluded);
    return value != nullptr && *value;
}

void HardwareComponentImpl::setExcluded(bool excluded) {
    setSingle(meta().hardwareExcluded, excluded);
}

std::u16string HardwareComponentImpl::getVendor() const {
    return text(*this, meta().hardwareVendor);
}

void HardwareComponentImpl::setVendor(std::u16string const& vendor) {
    setSingle(meta().hardwareVendor, vendor);
}

std::u16string HardwareComponentImpl::getFallbackVendor() const {
    return getManufacturer();
}

std::u16string HardwareComponentImpl::getOrderingText() const {
    return getId();
}

// FPGA

std::u16string FPGA::Impl::getFallbackVendor() const {
    return u"ASIC/FPGA";
}

// Processor

ormel::TypedReferenceCollection<LanguageImplementation>
Processor::Impl::getLanguageImplementations() const {
    return ormel::TypedReferenceCollection<LanguageImplementation>(
        getReferences(meta().processorLanguageImplementations));
}

ormel::TypedReferenceCollection<LanguageImplementation>
Processor::Impl::getLanguageImplementationsMutable() {
    return getLanguageImplementations();
}

ormel::PrimitiveSequence<std::u16string> const& Processor::Impl::getAliasList() const {
    return getSequence<std::u16string>(meta().processorAliasList);
}

ormel::PrimitiveSequence<std::u16string>& Processor::Impl::getAliasListMutable() {
    return getSequence<std::u16string>(meta().processorAliasList);
}

bool Processor::Impl::hasHardwareImplementation() const {
    return &getMetaClassImpl() == &meta().processor.getImpl() &&
           !getLanguageImplementations().empty();
}

// BuildMethod

ormel::TypedReferenceCollection<physical::Component> BuildMethod::Impl::getSupportedHardware()
    const {
    return ormel::TypedReferenceCollection<physical::Component>(
        getReferences(meta().buildMethodSupportedHardware));
}

ormel::TypedReferenceCollection<physical::Component>
BuildMethod::Impl::getSupportedHardwareMutable() {
    return getSupportedHardware();
}

// Board

ormel::TypedReferenceCollection<Processor> Board::Impl::getProcessors() const {
    return ormel::TypedReferenceCollection<Processor>(getReferences(meta().boardProcessors));
}

ormel::TypedReferenceCollection<Processor> Board::Impl::getProcessorsMutable() {
    return getProcessors();
}

Processor Board::Impl::getMainProcessor() const {
    return Processor(element(*this, meta().boardMainProcessor));
}

void Board::Impl::setMainProcessor(Processor const& processor) {
    setElement(*this, meta().boardMainProcessor, processor);
}

}  // namespace target
