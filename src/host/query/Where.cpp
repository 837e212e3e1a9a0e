/*
 * Builds a query that tests one named property of a model element. When the host calls the
 * function, invoke checks the name and the condition object, and wraps a WherePredicate in an
 * element query; no element is read yet. When the query is applied, the predicate reads the
 * property, toVariant turns the stored value into a variant, and the condition judges that
 * variant. A single value becomes a one-item list, so conditions deal with lists alone.
 */
#include "host/query/Where.hpp"

#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "errors/InternalErrors.hpp"
#include "errors/Raise.hpp"
#include "host/query/ElementQueryWrapper.hpp"
#include "kelvo/BindingRegistry.hpp"
#include "kelvo/Interned.hpp"
#include "kelvo/factory/Marshaler.hpp"
#include "ormel/PrimitiveCollection.hpp"
#include "ormel/ReferenceCollection.hpp"
#include "ormel/Value.hpp"
#include "ormel/internal/isEnumType.hpp"
#include "quenby/String.hpp"
#include "target/Data.hpp"
#include "varnock/errors/Exception.hpp"
#include "varnock/errors/QueryAPIMessages.hpp"
#include "varnock/query/ElementQuery.hpp"
#include "varnock/utilities/ormel/Conversions.hpp"
#include "varnock/values/StandardTypes.hpp"
#include "varnock/values/Variant.hpp"

namespace varnock::repository::internal::kx {

namespace {

using utilities::types::Variant;

// A many-valued value of element type E, as a list: a plain sequence, or a collection object of
// E's standard type (stored many-valued primitives come as collection objects). A collection
// value without its object cannot be read.
template <class E>
bool readSequence(ormel::Value const& value, Variant& result) {
    if (value.isCompatible<std::vector<E>>()) {
        result = value.getSequence<E>();
        return true;
    }
    // False here means "not this element type", and lets toVariant go on to the next one. A
    // collection that passes these tests is of type E, so a failure after this point raises an
    // error instead of trying other types.
    if (!value.isCollection() || value.getKind() <= ormel::Value::singleKind ||
        value.getType() != utilities::types::standardType<E>()) {
        return false;
    }
    // A dynamic_cast of a null pointer gives null, so a missing collection object and one stored
    // in another form both end in raiseIncompatible.
    auto const* typed = dynamic_cast<ormel::PrimitiveCollection<E, std::vector<E>> const*>(
        value.getPrimitiveCollection());
    if (typed == nullptr) {
        value.raiseIncompatible();
    }
    result = typed->getItems();
    return true;
}

// One value of E's standard type (for the integers, of an enumeration too) as a one-item list.
template <class E>
bool readSingle(ormel::Value const& value, Variant& result) {
    // A value without a type is turned away before its type is compared or passed to isEnumType.
    if (value.getKind() != ormel::Value::singleKind || !value.getType()) {
        return false;
    }
    // An enumeration value fits every integer E, so the order of calls in toVariant picks its
    // element type: unsigned long is the first integer tried there.
    bool const fits =
        value.getType() == utilities::types::standardType<E>() ||
        (utilities::types::isIntegerElementType<E> && ormel::internal::isEnumType(value.getType()));
    if (!fits) {
        return false;
    }
    result = std::vector<E>{value.getValue<E>()};
    return true;
}

// readSingle runs only if readSequence returned false, and neither writes result when it returns
// false. A single double 2.5 is refused by the first and comes out of the second as the list
// {2.5}.
template <class E>
bool readPrimitive(ormel::Value const& value, Variant& result) {
    return readSequence<E>(value, result) || readSingle<E>(value, result);
}

// The first rule that applies wins; the order matters only where a value would fit several, as an
// enumeration value of a property not declared with an enumeration type does.
Variant toVariant(ormel::meta::Property const& property, ormel::Value const& value) {
    // Tests the declared type of the property, not the type of the value, so it must come before
    // the rules that look at the value; those would give an enumeration value as unsigned long
    // instead of int.
    if (ormel::internal::isEnumType(property->getType())) {
        return std::vector<int>{value.getValue<int>()};
    }
    if (value.isCompatible<ormel::ReferenceCollection&>()) {
        auto const* collection = value.getReferenceCollection();
        if (collection == nullptr) {
            value.raiseIncompatible();
        }
        // The items are cast to target::Data and then copied into a list of ormel::ModelElement,
        // the same element type that a single reference gets below, so a condition meets one list
        // type for both.
        auto const data =
            utilities::ormel::Conversions::castCollectionToVector<target::Data>(*collection);
        return std::vector<ormel::ModelElement>(data.begin(), data.end());
    }
    if (value.isCompatible<ormel::ModelElement>(false)) {
        return std::vector<ormel::ModelElement>{value.getValue<ormel::ModelElement>()};
    }
    Variant result;
    // The chain stops at the first type that fits, and result then holds that type's list. If none
    // fits, result is still default-constructed, and the error below keeps it from reaching a
    // condition.
    bool const read =
        readPrimitive<std::u16string>(value, result) || readPrimitive<double>(value, result) ||
        readPrimitive<unsigned long>(value, result) || readPrimitive<unsigned int>(value, result) ||
        readPrimitive<unsigned short>(value, result) ||
        readPrimitive<unsigned char>(value, result) || readPrimitive<long>(value, result) ||
        readPrimitive<int>(value, result) || readPrimitive<short>(value, result) ||
        readPrimitive<signed char>(value, result) || readPrimitive<bool>(value, result);
    if (!read) {
        raiseInternal<std::invalid_argument>(internal_errors::IncompatibleOrmelValue);
    }
    return result;
}

// Holds its own copy of the name, because the string that invoke reads it into is gone once that
// call returns, while the query may be applied much later.
class WherePredicate {
public:
    WherePredicate(std::u16string propertyName, std::shared_ptr<PropertyCondition const> condition)
        : propertyName(std::move(propertyName)), condition(std::move(condition)) {}

    bool operator()(ormel::ModelElement const& element) const {
        auto const read = query::detail::readProperty(element, propertyName);
        // A non-const local, since the condition takes a pointer to a mutable Variant. The pointer
        // is good only for the duration of this call.
        Variant value = toVariant(read.property, read.value);
        return (*condition)(&value);
    }

private:
    std::u16string propertyName;
    std::shared_ptr<PropertyCondition const> condition;
};

}  // namespace

void Where::defineSignature(kelvo::KvsMethodSignature* signature) {
    signature->addInputType(kelvo::internal::makeInterned("any"));
    signature->addInputType(
        kelvo::internal::makeInterned("varnock.internal.repository.query.Condition scalar"));
    signature->setOutputType(
        kelvo::internal::makeInterned("varnock.internal.repository.query.ElementQuery scalar"));
}

void Where::invoke(int& nlhs, kelvo::KvsValue* out, int /*nrhs*/, kelvo::KvsValue const* in) const {
    nlhs = 1;
    // Must come before getScalarText, whose return value is not looked at; this test is what turns
    // a wrong argument into the property type error.
    if (!Quenby::String::isScalarText(in[0].array, false, true)) {
        throw Exception<targetrepository::QueryAPI::InvalidWherePropertyType>();
    }
    std::u16string propertyName;
    Quenby::String::getScalarText(in[0].array, propertyName, false);
    auto* condition =
        kelvo::factory::Marshaler<kelvo::factory::HandlePolicy>::FromM<IConditionWrapper*>(in[1]);
    // getWhereQuery calls through this pointer without a test of its own, so the check has to come
    // first.
    kelvo::factory::impl::validateSelfPointer(condition);
    auto made = std::make_shared<query::ElementQuery>(
        ormel::ModelElement::metaClass(),
        query::ElementQuery::makeQueryGeneral<ormel::ModelElement>(
            getWhereQuery(propertyName, condition)));
    std::unique_ptr<kelvo::factory::full::Wrappable> wrapper(new ElementQueryWrapper(made));
    out[0].array = kelvo::factory::basic::BindingRegistry::announce(
        wrapper.get(), kelvo::internal::makeInterned(
                           kelvo::factory::HandleTraits<IElementQueryWrapper>::className()));
    // The host has the wrapper once announce returns, so the unique_ptr must let go here;
    // otherwise it would delete an object that the host still refers to.
    wrapper.release();
}

// The raw wrapper pointer is used during this call only. The predicate stores the condition taken
// from it, not the wrapper, so the query does not need the host's Condition object to stay alive.
query::Query<ormel::ModelElement> Where::getWhereQuery(std::u16string const& propertyName,
                                                       IConditionWrapper* condition) const {
    return query::Query<ormel::ModelElement>(
        WherePredicate(propertyName, condition->getCondition()));
}

}  // namespace varnock::repository::internal::kx
