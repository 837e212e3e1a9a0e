#include <boost/uuid/nil_generator.hpp>

#include "TargetMeta.hpp"
#include "ormel/Model.hpp"
#include "ormel/Value.hpp"
#include "target/LanguageImplementation.hpp"

namespace target {
namespace {

using detail::meta;
using ormel::ModelElement;
using ormel::ModelElementImpl;
using ormel::meta::Property;

constexpr auto publicAccess = ModelElementImpl::ReflectionPrivateTag::PUBLIC_ACCESS;

ModelElement element(ModelElementImpl const& owner, Property const& property) {
    auto const* value = owner.peek<ModelElement>(property);
    return value != nullptr ? *value : ModelElement();
}

int integer(ModelElementImpl const& owner, Property const& property) {
    auto const* value = owner.peek<int>(property);
    return value != nullptr ? *value : 0;
}

// Gives the single composite property a new, initialised child of its class unless it holds one.
void createChild(ModelElementImpl& owner, Property const& property) {
    if (owner.peek<ModelElement>(property) != nullptr || !owner.wantsDefault(property)) {
        return;
    }
    auto const& cls = ormel::meta::Class::narrow(property->getType());
    ModelElement child = cls->instantiate(owner.getModel(), boost::uuids::nil_uuid());
    child->initialize();
    owner.set(property, ormel::Value::createElement(child, property->getType()), publicAccess);
}

}  // namespace

// LanguageImplementation

DataTypes LanguageImplementation::Impl::getDataTypes() const {
    return DataTypes(element(*this, meta().liDataTypes));
}

ormel::PrimitiveSequence<std::u16string> const& LanguageImplementation::Impl::getEnabledParams()
    const {
    return getSequence<std::u16string>(meta().liEnabledParams);
}

ormel::PrimitiveSequence<std::u16string>& LanguageImplementation::Impl::getEnabledParamsMutable() {
    return getSequence<std::u16string>(meta().liEnabledParams);
}

int LanguageImplementation::Impl::getWordSize() const {
    return integer(*this, meta().liWordSize);
}
void LanguageImplementation::Impl::setWordSize(int bits) {
    setSingle(meta().liWordSize, bits);
}
int LanguageImplementation::Impl::getAtomicIntegerSize() const {
    return integer(*this, meta().liAtomicIntegerSize);
}
void LanguageImplementation::Impl::setAtomicIntegerSize(int bits) {
    setSingle(meta().liAtomicIntegerSize, bits);
}
int LanguageImplementation::Impl::getAtomicFloatSize() const {
    return integer(*this, meta().liAtomicFloatSize);
}
void LanguageImplementation::Impl::setAtomicFloatSize(int bits) {
    setSingle(meta().liAtomicFloatSize, bits);
}

Endianess LanguageImplementation::Impl::getEndianess() const {
    return static_cast<Endianess>(integer(*this, meta().liEndianess));
}
void LanguageImplementation::Impl::setEndianess(Endianess endianess) {
    setSingle(meta().liEndianess, static_cast<int>(endianess));
}

numerical::IntegerRounding LanguageImplementation::Impl::getIntegerDivisionRounding() const {
    return static_cast<numerical::IntegerRounding>(
        integer(*this, meta().liIntegerDivisionRounding));
}
void LanguageImplementation::Impl::setIntegerDivisionRounding(numerical::IntegerRounding rounding) {
    setSingle(meta().liIntegerDivisionRounding, static_cast<int>(rounding));
}

bool LanguageImplementation::Impl::getArithmeticSignedIntegerRightShift() const {
    auto const* value = peek<bool>(meta().liArithmeticSignedIntegerRightShift);
    return value != nullptr && *value;
}
void LanguageImplementation::Impl::setArithmeticSignedIntegerRightShift(bool arithmetic) {
    setSingle(meta().liArithmeticSignedIntegerRightShift, arithmetic);
}

void LanguageImplementation::Impl::initialize() {
    Object::Impl::initialize();
    createChild(*this, meta().liDataTypes);
}

// DataTypes

DataType DataTypes::Impl::getChar() const {
    return DataType(element(*this, meta().dtChar));
}
DataType DataTypes::Impl::getShort() const {
    return DataType(element(*this, meta().dtShort));
}
DataType DataTypes::Impl::getInt() const {
    return DataType(element(*this, meta().dtInt));
}
DataType DataTypes::Impl::getLong() const {
    return DataType(element(*this, meta().dtLong));
}
DataType DataTypes::Impl::getSizeT() const {
    return DataType(element(*this, meta().dtSizeT));
}
DataType DataTypes::Impl::getPtrDiffT() const {
    return DataType(element(*this, meta().dtPtrDiffT));
}
DataType DataTypes::Impl::getPointer() const {
    return DataType(element(*this, meta().dtPointer));
}
DataType DataTypes::Impl::getHalf() const {
    return DataType(element(*this, meta().dtHalf));
}
DataType DataTypes::Impl::getFloat() const {
    return DataType(element(*this, meta().dtFloat));
}
DataType DataTypes::Impl::getDouble() const {
    return DataType(element(*this, meta().dtDouble));
}
DataType DataTypes::Impl::getLongLong() const {
    return DataType(element(*this, meta().dtLongLong));
}

LanguageImplementation DataTypes::Impl::getLanguageImplementation() const {
    ModelElement container = getContainer();
    if (container &&
        container->getMetaClassImpl().conformsTo(meta().languageImplementation.getImpl())) {
        return LanguageImplementation(container);
    }
    return {};
}

void DataTypes::Impl::initialize() {
    Data::Impl::initialize();
    for (Property const& member : meta().dataTypeMembers) {
        createChild(*this, member);
    }
}

// DataType

int DataType::Impl::getSize() const {
    return integer(*this, meta().dataTypeSize);
}
void DataType::Impl::setSize(int bits) {
    setSingle(meta().dataTypeSize, bits);
}

bool DataType::Impl::isSupported() const {
    auto const* value = peek<bool>(meta().dataTypeIsSupported);
    return value != nullptr && *value;
}
void DataType::Impl::setIsSupported(bool supported) {
    setSingle(meta().dataTypeIsSupported, supported);
}

}  // namespace target
