#include "varnock/values/StandardTypes.hpp"

#include <mutex>
#include <string>

#include "ormel/meta/MetaRegistry.hpp"

namespace varnock::utilities::types {

namespace {

template <class E>
struct StandardTypeSlot;

#define VARNOCK_STANDARD_TYPE(E, MEMBER, NAME)                                            \
    template <>                                                                           \
    struct StandardTypeSlot<E> {                                                          \
        static ormel::meta::Type& handle() { return ormel::meta::StandardTypes::MEMBER; } \
        static constexpr char16_t const* registryName = NAME;                             \
    };
VARNOCK_STANDARD_TYPE(bool, booleanMeta, u"Boolean")
VARNOCK_STANDARD_TYPE(signed char, integer8Meta, u"Integer8")
VARNOCK_STANDARD_TYPE(short, integer16Meta, u"Integer16")
VARNOCK_STANDARD_TYPE(int, integerMeta, u"Integer")
VARNOCK_STANDARD_TYPE(long, integer64Meta, u"Integer64")
VARNOCK_STANDARD_TYPE(unsigned char, uinteger8Meta, u"UInteger8")
VARNOCK_STANDARD_TYPE(unsigned short, uinteger16Meta, u"UInteger16")
VARNOCK_STANDARD_TYPE(unsigned int, unlimitedNaturalMeta, u"UnlimitedNatural")
VARNOCK_STANDARD_TYPE(unsigned long, uinteger64Meta, u"UInteger64")
VARNOCK_STANDARD_TYPE(double, realMeta, u"Real")
VARNOCK_STANDARD_TYPE(std::u16string, stringMeta, u"String")
#undef VARNOCK_STANDARD_TYPE

}  // namespace

template <class E>
requires isPrimitiveElementType<E> ormel::meta::Type const& standardType() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto& handle = StandardTypeSlot<E>::handle();
        if (!handle) {
            handle = ormel::meta::internal::getPrimitiveTypeFromMetaRegistry(
                StandardTypeSlot<E>::registryName);
        }
    });
    return StandardTypeSlot<E>::handle();
}

template ormel::meta::Type const& standardType<bool>();
template ormel::meta::Type const& standardType<signed char>();
template ormel::meta::Type const& standardType<short>();
template ormel::meta::Type const& standardType<int>();
template ormel::meta::Type const& standardType<long>();
template ormel::meta::Type const& standardType<unsigned char>();
template ormel::meta::Type const& standardType<unsigned short>();
template ormel::meta::Type const& standardType<unsigned int>();
template ormel::meta::Type const& standardType<unsigned long>();
template ormel::meta::Type const& standardType<double>();
template ormel::meta::Type const& standardType<std::u16string>();

}  // namespace varnock::utilities::types
