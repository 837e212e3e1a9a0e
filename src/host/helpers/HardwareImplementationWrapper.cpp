/*
 * Implements the host's hardware lookups as a thin layer over a shared lookup object. Overloads
 * that take a platform name first turn it into a platform value, then call the overload taking
 * that value, so both forms end in the same lookup. The platform argument reader at the end serves
 * the calls that pass an enumeration object instead of a name.
 */
#include "host/helpers/HardwareImplementationWrapper.hpp"

#include <array>
#include <string_view>

#include "bq/i18n/String.hpp"
#include "kelvo/ObjectArrays.hpp"
#include "varnock/errors/Exception.hpp"
#include "varnock/errors/QueryAPIMessages.hpp"
#include "zx/Array.hpp"

namespace varnock::repository::internal::kx {

namespace {

// Compares against each whole candidate, ignoring case, and stops at the first match. The array
// type fixes the number of spellings at two for each platform.
bool namedAnyOf(std::u16string const& name, std::array<std::u16string_view, 2> const& candidates) {
    for (std::u16string_view const candidate : candidates) {
        if (bq::i18n::detail::compare(candidate, name, bq::i18n::case_insensitive) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

IHardwareImplementationWrapper::Platform parsePlatform(std::u16string const& name) {
    using Platform = IHardwareImplementationWrapper::Platform;
    // For example, "prod" fails against "Production", matches "Prod" and gives Production. "TARG"
    // fails both tests here and is caught by the next pair. "Pro" matches none of the four
    // spellings and ends in the exception.
    if (namedAnyOf(name, {u"Production", u"Prod"})) {
        return Platform::Production;
    }
    if (namedAnyOf(name, {u"Target", u"Targ"})) {
        return Platform::Target;
    }
    throw Exception<targetrepository::QueryAPI::UnknownPlatform>();
}

// The repository pointer must not be null, as it is dereferenced at once. The caller receives a
// newly allocated wrapper and owns it.
IHardwareImplementationWrapper* createHardwareImplementationWrapper(
    ITargetRepositoryWrapper* repository) {
    auto lookups = std::make_shared<helpers::HardwareImplementation>(repository->getRepository());
    return new HardwareImplementationWrapper(lookups);
}

HardwareImplementationWrapper::~HardwareImplementationWrapper() = default;

std::vector<std::u16string> HardwareImplementationWrapper::getVendorList(Platform platform) {
    return lookups->getVendorList(platform);
}

std::vector<std::u16string> HardwareImplementationWrapper::getVendorList(
    std::u16string platformName) {
    // The parsed value selects the Platform overload, so this does not call itself. An unknown
    // name throws before any lookup starts.
    return getVendorList(parsePlatform(platformName));
}

HardwareImplementationWrapper::Components HardwareImplementationWrapper::getDevice(
    std::u16string manufacturer, std::u16string name) {
    return lookups->getDevice(manufacturer, name);
}

HardwareImplementationWrapper::Components HardwareImplementationWrapper::getDevice(
    std::u16string device) {
    return lookups->getDevice(device);
}

HardwareImplementationWrapper::Components HardwareImplementationWrapper::getDevices(
    Platform platform, std::u16string vendor, bool include) {
    return lookups->getDevices(platform, vendor, include);
}

HardwareImplementationWrapper::Components HardwareImplementationWrapper::getDevices(
    std::u16string platformName, std::u16string vendor, bool include) {
    return getDevices(parsePlatform(platformName), vendor, include);
}

// Without the include flag, the lookup's own two-argument form is called; no default for the flag
// is chosen here.
HardwareImplementationWrapper::Components HardwareImplementationWrapper::getDevices(
    Platform platform, std::u16string vendor) {
    return lookups->getDevices(platform, vendor);
}

HardwareImplementationWrapper::Components HardwareImplementationWrapper::getDevices(
    std::u16string platformName, std::u16string vendor) {
    return getDevices(parsePlatform(platformName), vendor);
}

HardwareImplementationWrapper::Components HardwareImplementationWrapper::getDevices(
    Platform platform) {
    return lookups->getDevices(platform);
}

HardwareImplementationWrapper::Components HardwareImplementationWrapper::getDevices(
    std::u16string platformName) {
    return getDevices(parsePlatform(platformName));
}

target::LanguageImplementation HardwareImplementationWrapper::getImplementation(
    target::Processor processor) {
    return lookups->getImplementation(processor);
}

std::vector<target::BuildMethod> HardwareImplementationWrapper::getBuildMethods(
    target::Processor processor) {
    return lookups->getBuildMethods(processor);
}

}  // namespace varnock::repository::internal::kx

namespace kelvo::factory {

// Unlike readEnumerationValue, this raises nothing: an argument that does not fit becomes None and
// the call goes on with it.
target::compatibility::HardwareImplementationPlatform
ArgumentTraits<target::compatibility::HardwareImplementationPlatform>::read(KvsValue const& slot) {
    using Platform = target::compatibility::HardwareImplementationPlatform;
    zxArray_tag const* array = slot.array;
    // The null test comes first because the other tests inspect the array. The class test precedes
    // unwrapping, so another enumeration's number is not taken for a platform.
    if (array == nullptr || zxIsEmpty(array) || !omIsKELVO(array) ||
        !zxIsClass(array, "target.internal.compatibility.HardwareImplementationPlatform")) {
        return Platform::None;
    }
    zxArray_tag const* underlying = omGetUnderlyingArray(array);
    // The data is read below as int32, so the part must hold at least one element of that class. A
    // double part holding 3 gives None, as its bytes would not read as the int32 3.
    if (underlying == nullptr || zxIsEmpty(underlying) ||
        zxGetClassID(underlying) != zxINT32_CLASS) {
        return Platform::None;
    }
    // Uses the first element only and does not check it against the enumerators: 3 becomes Target,
    // while 7 would pass through as a Platform with the value 7.
    return static_cast<Platform>(static_cast<std::int32_t const*>(zxGetData(underlying))[0]);
}

}  // namespace kelvo::factory
