/*
 * Exposes a repository's hardware lookups to the host as an object with overloaded methods. The
 * member table at the end pairs each method with its host name and type names, while the argument
 * traits convert what goes in and out: platforms and processors are read, and components, build
 * methods and language implementations are written. The interface is what gets registered; the
 * concrete class behind it forwards to a shared lookup object.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/binding/ObjectPolicy.hpp"
#include "host/repository/TargetRepositoryWrapper.hpp"
#include "kelvo/factory/Marshaler.hpp"
#include "kelvo/factory/Wrappable.hpp"
#include "target/BuildMethod.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/Processor.hpp"
#include "target/compatibility/HardwareImplementationComponent.hpp"
#include "target/compatibility/HardwareImplementationPlatform.hpp"
#include "varnock/repository/helpers/HardwareImplementation.hpp"
#include "varnock/utilities/kx/ClassMembers.hpp"

namespace varnock::repository::internal::kx {

// The native side of a host HardwareImplementation object: the hardware lookups of the repository
// of the TargetRepository object it was made from. A platform given by name is "Production" or
// "Prod" (2), "Target" or "Targ" (3), in any letter case; other names are UnknownPlatform.
class IHardwareImplementationWrapper : public kelvo::factory::full::Wrappable {
public:
    using Platform = target::compatibility::HardwareImplementationPlatform;
    using Component = target::compatibility::HardwareImplementationComponent;
    using Components = std::vector<Component>;

    // The overloads come in pairs that differ in how the platform is given, as a value or as a
    // name. The name form can throw UnknownPlatform; the value form does no parsing.
    virtual std::vector<std::u16string> getVendorList(Platform platform) = 0;
    virtual std::vector<std::u16string> getVendorList(std::u16string platformName) = 0;
    // Both parameters are strings, so the compiler will not notice them swapped: the manufacturer
    // comes first.
    virtual Components getDevice(std::u16string manufacturer, std::u16string name) = 0;
    virtual Components getDevice(std::u16string device) = 0;
    virtual Components getDevices(Platform platform, std::u16string vendor, bool include) = 0;
    // In getDevices a leading string is a platform name, whereas in getDevice it is a manufacturer
    // or a device. So two strings mean platform and vendor here, but manufacturer and name there.
    virtual Components getDevices(std::u16string platformName, std::u16string vendor,
                                  bool include) = 0;
    virtual Components getDevices(Platform platform, std::u16string vendor) = 0;
    virtual Components getDevices(std::u16string platformName, std::u16string vendor) = 0;
    virtual Components getDevices(Platform platform) = 0;
    virtual Components getDevices(std::u16string platformName) = 0;
    virtual target::LanguageImplementation getImplementation(target::Processor processor) = 0;
    virtual std::vector<target::BuildMethod> getBuildMethods(target::Processor processor) = 0;
};

// Holds no lookup state of its own beyond the shared pointer, so wrappers given the same lookups
// work on the same object.
class HardwareImplementationWrapper : public IHardwareImplementationWrapper {
public:
    // The pointer must not be null, since the methods dereference it without a test. In the
    // initializer the outer name is the member and the inner one the parameter.
    explicit HardwareImplementationWrapper(
        std::shared_ptr<helpers::HardwareImplementation> const& lookups)
        : lookups(lookups) {}
    ~HardwareImplementationWrapper() override;

    std::vector<std::u16string> getVendorList(Platform platform) override;
    std::vector<std::u16string> getVendorList(std::u16string platformName) override;
    Components getDevice(std::u16string manufacturer, std::u16string name) override;
    Components getDevice(std::u16string device) override;
    Components getDevices(Platform platform, std::u16string vendor, bool include) override;
    Components getDevices(std::u16string platformName, std::u16string vendor,
                          bool include) override;
    Components getDevices(Platform platform, std::u16string vendor) override;
    Components getDevices(std::u16string platformName, std::u16string vendor) override;
    Components getDevices(Platform platform) override;
    Components getDevices(std::u16string platformName) override;
    target::LanguageImplementation getImplementation(target::Processor processor) override;
    std::vector<target::BuildMethod> getBuildMethods(target::Processor processor) override;

private:
    // Set once by the constructor and not replaced afterwards; sharing it keeps the lookup object
    // alive at least as long as this wrapper.
    std::shared_ptr<helpers::HardwareImplementation> lookups;
};

// The platform a name stands for; UnknownPlatform for any other name.
IHardwareImplementationWrapper::Platform parsePlatform(std::u16string const& name);

// The host constructor's factory: the lookups share the repository of the given object.
IHardwareImplementationWrapper* createHardwareImplementationWrapper(
    ITargetRepositoryWrapper* repository);

}  // namespace varnock::repository::internal::kx

// Ties the C++ interface to its host class name. The two are separate, so renaming the C++ type
// leaves the host name as it is, while changing this string changes the class the host is asked
// for.
template <>
struct kelvo::factory::HandleTraits<
    varnock::repository::internal::kx::IHardwareImplementationWrapper> {
    static char const* className() {
        return "varnock.internal.repository.helpers.HardwareImplementation";
    }
};

namespace kelvo::factory {

// A platform argument: its value only for a non-empty platform enumeration object, else 0.
template <>
struct ArgumentTraits<target::compatibility::HardwareImplementationPlatform> {
    // Takes no position, unlike the readers of the module's own enumerations, because it raises no
    // error that would have to name the argument.
    static target::compatibility::HardwareImplementationPlatform read(KvsValue const& slot);
};

template <>
struct ArgumentTraits<target::Processor> {
    // Reads element 0 only, so of a 1 x 3 processor array the other two are ignored. An empty
    // array, or a first element that is unbound or bound under another class, gives a null
    // processor, which is passed on to the lookup as it is.
    static target::Processor read(KvsValue const& slot) {
        return ObjectMarshaler::FromM<target::Processor>(slot);
    }
};

// Two components leave as a 1 x 2 object array, each announced under its own class. The class id
// passed here is used only for an empty list, where it lets the host still see an empty array of
// components.
template <>
struct ArgumentTraits<std::vector<target::compatibility::HardwareImplementationComponent>> {
    static void write(
        std::vector<target::compatibility::HardwareImplementationComponent> const& components,
        KvsValue& out) {
        ObjectMarshaler::ToM(
            components, out,
            varnock::repository::internal::kx::hostClassId(
                target::compatibility::HardwareImplementationComponent::metaClass()));
    }
};

// Follows the same path as the component list: the build method class given here decides the
// array's class only when there are no methods.
template <>
struct ArgumentTraits<std::vector<target::BuildMethod>> {
    static void write(std::vector<target::BuildMethod> const& methods, KvsValue& out) {
        ObjectMarshaler::ToM(
            methods, out,
            varnock::repository::internal::kx::hostClassId(target::BuildMethod::metaClass()));
    }
};

// A single object rather than a list, so it leaves as a 1 x 1 array. The class named here applies
// only when the implementation is null; otherwise the element's own meta class is used.
template <>
struct ArgumentTraits<target::LanguageImplementation> {
    static void write(target::LanguageImplementation const& implementation, KvsValue& out) {
        ObjectMarshaler::ToSingle(implementation, out,
                                  varnock::repository::internal::kx::hostClassId(
                                      target::LanguageImplementation::metaClass()));
    }
};

}  // namespace kelvo::factory

// Lists the host-visible methods. The type names are plain strings that the compiler cannot
// compare with the C++ signatures, so a changed parameter or result has to be changed in both
// places.
template <>
struct varnock::utilities::kx::ClassMembers<
    varnock::repository::internal::kx::IHardwareImplementationWrapper> {
    using W = varnock::repository::internal::kx::IHardwareImplementationWrapper;
    using Platform = W::Platform;
    using Components = W::Components;
    using Text = std::u16string;
    static void define(ClassDefiner<W>& d) {
        // Must stay the same spelling as the class tested in the platform argument's read; if the
        // two differed, an object of the class declared here would be read as None.
        char const* const platform = "target.internal.compatibility.HardwareImplementationPlatform";
        char const* const text = "KelvoFactoryString scalar";
        char const* const logical = "logical scalar";
        char const* const component =
            "target.internal.compatibility.HardwareImplementationComponent";
        char const* const processor = "target.Processor";
        // The cast picks one overload, since the bare member name is ambiguous. The braces then
        // list one type name for each parameter, in order.
        d.method("getVendorList",
                 static_cast<std::vector<Text> (W::*)(Platform)>(&W::getVendorList),
                 "KelvoFactoryString vector", {platform});
        d.method("getVendorList", static_cast<std::vector<Text> (W::*)(Text)>(&W::getVendorList),
                 "KelvoFactoryString vector", {text});
        d.method("getDevice", static_cast<Components (W::*)(Text, Text)>(&W::getDevice), component,
                 {text, text});
        d.method("getDevice", static_cast<Components (W::*)(Text)>(&W::getDevice), component,
                 {text});
        d.method("getDevices", static_cast<Components (W::*)(Platform, Text, bool)>(&W::getDevices),
                 component, {platform, text, logical});
        d.method("getDevices", static_cast<Components (W::*)(Platform, Text)>(&W::getDevices),
                 component, {platform, text});
        d.method("getDevices", static_cast<Components (W::*)(Platform)>(&W::getDevices), component,
                 {platform});
        // Here the first text is the platform name and the second the vendor: Text, Text, bool
        // pairs with text, text, logical.
        d.method("getDevices", static_cast<Components (W::*)(Text, Text, bool)>(&W::getDevices),
                 component, {text, text, logical});
        d.method("getDevices", static_cast<Components (W::*)(Text, Text)>(&W::getDevices),
                 component, {text, text});
        d.method("getDevices", static_cast<Components (W::*)(Text)>(&W::getDevices), component,
                 {text});
        // These last two methods have a single overload each, so no cast is needed.
        d.method("getImplementation", &W::getImplementation, "target.LanguageImplementation",
                 {processor});
        d.method("getBuildMethods", &W::getBuildMethods, "target.BuildMethod", {processor});
    }
};
