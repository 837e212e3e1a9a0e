/*
 * Converts enumeration values between native code and the host, in both directions. Reading
 * unwraps a host object to its numeric part and accepts it only if it is exactly an int32; writing
 * wraps an int32 in a new object of the named class. The property traits build on the writer and
 * destroy what it made.
 */
#include "host/binding/Enumerations.hpp"

#include <cstring>

#include "bq/numeric/IntegerFromDouble.hpp"
#include "kelvo/Errors.hpp"
#include "kelvo/Interned.hpp"
#include "kelvo/KvsClass.hpp"
#include "kelvo/ObjectArrays.hpp"
#include "zx/Array.hpp"
#include "zx/Matrix.hpp"

namespace varnock::repository::internal::kx {

std::int32_t readEnumerationValue(zxArray_tag const* value, char const* className,
                                  std::size_t position) {
    zxArray_tag const* underlying =
        value != nullptr && omIsKELVO(value) && !zxIsEmpty(value) && zxIsClass(value, className)
            ? omGetUnderlyingArray(value)
            : nullptr;
    // The class system keeps an int32 part; a part holding another number is refused as well,
    // unconverted, since converting a real beyond int32 is undefined.
    double const number = underlying == nullptr ? 0 : zxGetScalarValue(underlying);
    // A refused object leaves 0 here, which converts cleanly, so the null test below has to stay
    // or a wrong argument would read as value 0. A part holding 2.0 passes as 2; one holding 2.5
    // equals no int32 and is refused.
    auto const whole = bq::numeric::integerFromDouble<std::int32_t>(number);
    if (underlying == nullptr || !whole || *whole != number) {
        kelvo::raiseHostError<kelvo::Invoke::InvalidArgument>(static_cast<long>(position));
    }
    return *whole;
}

zxArray_tag* makeEnumerationObject(char const* className, std::int32_t value) {
    auto const id = kelvo::internal::makeInterned(className);
    kelvo::KvsClass::getClass(id, nullptr);
    matrix::unique_array const number(
        matrix::detail::do_create_numeric({1, 1}, zxINT32_CLASS, true));
    std::memcpy(zxGetData(number.get()), &value, sizeof value);
    return omCreateBuiltinBasedArrayFromUnderlyingArray(id, number.get());
}

}  // namespace varnock::repository::internal::kx

namespace kelvo::factory::impl {

KvsValue PropertyValueTraits<varnock::repository::DataSource>::toHost(
    varnock::repository::DataSource value) {
    KvsValue slot;
    slot.array = varnock::repository::internal::kx::makeEnumerationObject(
        varnock::repository::internal::kx::dataSourceClassName, static_cast<std::int32_t>(value));
    return slot;
}

void PropertyValueTraits<varnock::repository::DataSource>::release(KvsValue& slot) {
    zxDestroyArray(slot.array);
    // Cleared so the slot does not keep pointing at the destroyed array.
    slot.array = nullptr;
}

}  // namespace kelvo::factory::impl
