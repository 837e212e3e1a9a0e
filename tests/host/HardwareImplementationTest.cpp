/*
 * Tests the host-side class that answers hardware lookups: vendors and devices of a platform, a
 * device by name, and a processor's language implementation and build methods. The suite setup
 * adds one language implementation and three devices once; each test then opens its own repository
 * handle, builds a lookup object on it and calls methods through the driver. Device lists are
 * checked against a native helper built on the same repository, so the two answers must agree in
 * content and order. The last test checks which constructor arguments are refused and that a
 * lookup object outlives the repository handle it was made from.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "HostSupport.hpp"
#include "host/repository/TargetRepositoryWrapper.hpp"
#include "kelvo/KvsClass.hpp"
#include "kelvo/KvsDictionary.hpp"
#include "kelvo/factory/Marshaler.hpp"
#include "target/FPGA.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/Processor.hpp"
#include "target/compatibility/HardwareImplementationComponent.hpp"
#include "varnock/repository/helpers/HardwareImplementation.hpp"

namespace {

using namespace host;
using Platform = target::compatibility::HardwareImplementationPlatform;
using Component = target::compatibility::HardwareImplementationComponent;
using Texts = std::vector<std::u16string>;

constexpr char const* hardwareClass = "varnock.internal.repository.helpers.HardwareImplementation";
constexpr char const* platformClass =
    "target.internal.compatibility.HardwareImplementationPlatform";
constexpr char const* componentClass =
    "target.internal.compatibility.HardwareImplementationComponent";

// Builds the enumeration array the host would pass: the value goes into an int32 scalar, which is
// then wrapped under the platform class name. The result is a typed platform, unlike the plain
// text names that other calls pass.
Array platform(Platform value) {
    Array const underlying(zxCreateInt32Scalar(static_cast<std::int32_t>(value)));
    return Array(omCreateBuiltinBasedArrayFromUnderlyingArray(
        kelvo::internal::makeInterned(platformClass), underlying.get()));
}

// Keeps the cell's element order, so comparing two results with == also compares their order.
Texts cellTexts(zxArray_tag const* cell) {
    Texts texts;
    for (std::size_t i = 0; i < zxGetNumberOfElements(cell); ++i) {
        texts.push_back(zxGetChars(zxGetCell(cell, i)));
    }
    return texts;
}

Texts ids(zxArray_tag const* objects) {
    Texts found;
    for (std::size_t i = 0; i < zxGetNumberOfElements(objects); ++i) {
        found.push_back(element<target::Object>(objects, i)->getId());
    }
    return found;
}

Texts ids(std::vector<Component> const& components) {
    Texts found;
    for (Component const& c : components) {
        found.push_back(c->getId());
    }
    return found;
}

// Each test gets a new fixture object, while the devices added by the suite setup are shared by
// all of them. Tests should therefore leave those devices in place.
class HardwareImplementationTest : public ::testing::Test {
protected:
    // Runs once before the first test. The handle made here is local and gone afterwards, yet the
    // tests find these devices through handles of their own.
    static void SetUpTestSuite() {
        Array const repo = repository();
        Array const li = driver::call(
            repo.get(), "create",
            {text(u"LanguageImplementation").get(), text(u"Name").get(), text(u"HwC").get()});
        std::vector<Array> made;
        // Creates one device and keeps its array in the outer vector. The device is changed
        // through its native handle, taken from the array just pushed, so the push has to come
        // first.
        auto const component = [&](char16_t const* cls, char16_t const* name,
                                   char16_t const* vendor, Platform where) {
            made.push_back(driver::call(repo.get(), "create", {text(cls).get()}));
            Component const c = element<Component>(made.back().get());
            c->setName(name);
            c->setManufacturer(u"HwMaker");
            c->setVendor(vendor);
            c->setPlatform(where);
            // Only processors are given the language implementation; the FPGA goes without one.
            if (std::u16string(cls) == u"Processor") {
                element<target::Processor>(made.back().get())
                    ->getLanguageImplementationsMutable()
                    .append(element<target::LanguageImplementation>(li.get()));
            }
        };
        // Two devices of different classes share the production vendor, and one processor belongs
        // to the target platform. Later checks rely on this split, such as the one expecting
        // exactly one FPGA and one processor for HwProdVendor.
        component(u"Processor", u"HwProdCpu", u"HwProdVendor", Platform::Production);
        component(u"FPGA", u"HwProdFpga", u"HwProdVendor", Platform::Production);
        component(u"Processor", u"HwTargetCpu", u"HwTargetVendor", Platform::Target);
        // These are borrowed pointers: the arrays in made own them and must live until the list
        // has been built.
        std::vector<zxArray_tag*> singles;
        for (Array const& m : made) {
            singles.push_back(m.get());
        }
        Array const list = objectArray(singles);
        Array const options = addOptions();
        driver::call(repo.get(), "add", {list.get(), options.get()});
    }

    Array call(char const* method, std::vector<zxArray_tag*> const& inputs) {
        return driver::call(lookups.get(), method, inputs);
    }

    // The same question asked natively of the same repository.
    varnock::repository::helpers::HardwareImplementation native() {
        // Reaches the native repository behind the host object, so native results come from the
        // same data as the host's.
        auto* wrapper = kelvo::factory::detail::boundWrapper<
            varnock::repository::internal::kx::ITargetRepositoryWrapper>(repo.get());
        return varnock::repository::helpers::HardwareImplementation(wrapper->getRepository());
    }

    // Must stay declared before lookups: members are initialised in declaration order, and the
    // lookup object is constructed from this handle.
    Array repo = repository();
    Array lookups = driver::construct(hardwareClass, {repo.get()});
};

TEST_F(HardwareImplementationTest, PlatformNamesInAnyCaseAndNothingElse) {
    Texts const production =
        cellTexts(call("getVendorList", {platform(Platform::Production).get()}).get());
    Texts const targets =
        cellTexts(call("getVendorList", {platform(Platform::Target).get()}).get());
    // The two reference lists must each hold their own vendor and differ from each other;
    // otherwise the comparisons below could not tell one platform from the other.
    ASSERT_NE(std::find(production.begin(), production.end(), u"HwProdVendor"), production.end());
    ASSERT_NE(std::find(targets.begin(), targets.end(), u"HwTargetVendor"), targets.end());
    ASSERT_NE(production, targets);
    struct Case {
        std::u16string name;
        char const* expected;  // "production", "target", or the error
    };
    // Besides the full names, the four-letter forms are accepted in any case. Near misses fail:
    // "Pro" is one letter short, "Targets" one too long, "Target " has a trailing space, and the
    // empty text matches nothing.
    std::vector<Case> const cases = {
        {u"Production", "production"},
        {u"production", "production"},
        {u"PRODUCTION", "production"},
        {u"Prod", "production"},
        {u"pROD", "production"},
        {u"Target", "target"},
        {u"target", "target"},
        {u"TARG", "target"},
        {u"Targ", "target"},
        {u"Pro", "targetrepository:QueryAPI:UnknownPlatform"},
        {u"Target ", "targetrepository:QueryAPI:UnknownPlatform"},
        {u"", "targetrepository:QueryAPI:UnknownPlatform"},
        {u"Targets", "targetrepository:QueryAPI:UnknownPlatform"},
        {u"Generic", "targetrepository:QueryAPI:UnknownPlatform"},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(bq::i18n::to_string(c.name));
        Array const name = text(c.name);
        Texts vendors;
        std::string const outcome =
            raised([&] { vendors = cellTexts(call("getVendorList", {name.get()}).get()); });
        // A name that raises must raise the same error from getDevices, so both methods read
        // platform names alike. There is no list to compare then, hence the continue.
        if (outcome != "none") {
            EXPECT_EQ(outcome, c.expected);
            EXPECT_EQ(raised([&] { call("getDevices", {name.get()}); }), c.expected);
            continue;
        }
        EXPECT_EQ(vendors, std::string(c.expected) == "production" ? production : targets);
        Platform const value =
            std::string(c.expected) == "production" ? Platform::Production : Platform::Target;
        EXPECT_EQ(ids(call("getDevices", {name.get()}).get()), ids(native().getDevices(value)));
    }
}

TEST_F(HardwareImplementationTest, AnUnreadablePlatformIsPlatformZero) {
    Texts const none = ids(native().getDevices(Platform::None));
    // Taken by position, so this index depends on the order in which the getDevices overloads are
    // registered. Invoking the overload directly lets arguments reach it that are no platform at
    // all.
    auto const byPlatform = driver::methods(hardwareClass, "getDevices")[2];  // (Platform)
    Array const empty(zxCreateNumericArray({0, 0}, zxINT32_CLASS));
    Array const two = number(2);
    Array const options = addOptions();
    // An empty int32 array, a plain number and an options object: each must give the same devices
    // as Platform::None instead of an error.
    for (zxArray_tag* unreadable : {empty.get(), two.get(), options.get()}) {
        int nlhs = 1;
        Array const found = driver::callRaw(
            byPlatform, nlhs, {driver::slot(lookups.get()), driver::slot(unreadable)});
        EXPECT_EQ(ids(found.get()), none);
    }
}

TEST_F(HardwareImplementationTest, DevicesByNameAndByPlatform) {
    // One text: getDevice finds a device by its name, getDevices lists a platform's devices.
    Array const one = call("getDevice", {text(u"HwMaker->HwProdCpu").get()});
    // The id joins manufacturer and name with "->", here HwMaker and HwProdCpu from the suite
    // setup. The next call passes the two parts separately and in other letter case, and still
    // finds its device.
    EXPECT_EQ(ids(one.get()), Texts{u"HwMaker->HwProdCpu"});
    Array const byMaker = call("getDevice", {text(u"hwmaker").get(), text(u"HWPRODFPGA").get()});
    EXPECT_EQ(ids(byMaker.get()), Texts{u"HwMaker->HwProdFpga"});
    EXPECT_EQ(raised([&] { call("getDevices", {text(u"HwMaker->HwProdCpu").get()}); }),
              "targetrepository:QueryAPI:UnknownPlatform");

    // A list of processors and FPGAs: each under its own class.
    Array const both = call("getDevices", {text(u"Prod").get(), text(u"HwProdVendor").get()});
    ASSERT_EQ(ids(both.get()), ids(native().getDevices(Platform::Production, u"HwProdVendor")));
    std::vector<std::string> classes;
    for (std::size_t i = 0; i < zxGetNumberOfElements(both.get()); ++i) {
        classes.push_back(hostObject(both.get(), i)->getClass()->getName());
    }
    // Sorted so that the check does not depend on the order in which the devices are listed.
    std::sort(classes.begin(), classes.end());
    EXPECT_EQ(classes, (std::vector<std::string>{"target.FPGA", "target.Processor"}));
    Array const flagged = call("getDevices", {platform(Platform::Production).get(),
                                              text(u"HwProdVendor").get(), logical(true).get()});
    EXPECT_EQ(ids(flagged.get()),
              ids(native().getDevices(Platform::Production, u"HwProdVendor", true)));

    // Nothing found: the empty shapes.
    Array const noDevices = call(
        "getDevices", {text(u"Target").get(), text(u"NoSuchVendor").get(), logical(false).get()});
    EXPECT_EQ(zxGetNumberOfElements(noDevices.get()), 0u);
    // An empty result still carries the component class, so host code can tell its type without
    // any element.
    EXPECT_EQ(zxGetClassName(noDevices.get()), componentClass);
    Array const noDevice = call("getDevice", {text(u"NoSuchDevice").get()});
    EXPECT_EQ(zxGetClassName(noDevice.get()), componentClass);
    Array const vendors = call("getVendorList", {text(u"Prod").get()});
    // The row count equals the element count and there is one column, so the vendors come as a
    // column, n by 1.
    EXPECT_EQ(zxGetM(vendors.get()), zxGetNumberOfElements(vendors.get()));
    EXPECT_EQ(zxGetN(vendors.get()), 1u);
}

TEST_F(HardwareImplementationTest, ImplementationAndBuildMethodsOfAProcessor) {
    Array const cpu = call("getDevice", {text(u"HwMaker->HwProdCpu").get()});
    Array const implementation = call("getImplementation", {cpu.get()});
    EXPECT_EQ(zxGetClassName(implementation.get()), "target.LanguageImplementation");
    EXPECT_EQ(element<target::Object>(implementation.get())->getName(), u"HwC");
    Array const methods = call("getBuildMethods", {cpu.get()});
    EXPECT_EQ(zxGetNumberOfElements(methods.get()), 0u);
    EXPECT_EQ(zxGetClassName(methods.get()), "target.BuildMethod");

    // Has the right class but no element, so the call matches a processor argument and the refusal
    // comes from the method itself.
    Array const noProcessor(omCreateKELVOEmpty(kelvo::internal::makeInterned("target.Processor")));
    EXPECT_EQ(raised([&] { call("getImplementation", {noProcessor.get()}); }),
              "targetrepository:QueryAPI:InvalidProcessor");
    EXPECT_EQ(raised([&] { call("getBuildMethods", {noProcessor.get()}); }),
              "targetrepository:QueryAPI:InvalidProcessor");
}

TEST_F(HardwareImplementationTest, MadeOnlyFromALiveRepositoryWhichItThenKeeps) {
    // The constructor called as the host calls it once a call matched, so that arguments of
    // another class reach it too.
    kelvo::KvsClass* cls = kelvo::KvsDictionary::findClass(hardwareClass);
    // Prepares a 1 by 1 object array holding a fresh instance, then invokes the constructor on it
    // directly. Whatever error comes back, nothing may be bound to the instance afterwards.
    auto const constructRaw = [&](zxArray_tag* argument) {
        kelvo::KvsMethodInfo* constructor = driver::methods(hardwareClass, hardwareClass).front();
        Array const object(omCreateKELVOMatrix(1, 1, cls->getClassId()));
        kelvo::KvsInterfacePtr const made(kelvo::KvsInterface::create(cls));
        omSetArrayElement(object.get(), 0, made.get());
        kelvo::KvsValue out[1];
        out[0].array = object.get();
        kelvo::KvsValue const in[1] = {driver::slot(argument)};
        int nlhs = 1;
        std::string const outcome = raised([&] { constructor->invoke(nullptr, nlhs, out, 1, in); });
        EXPECT_EQ(driver::boundObject(object.get(), 0, hardwareClass), nullptr);
        return outcome;
    };
    Array const emptyRepository(omCreateKELVOEmpty(
        kelvo::internal::makeInterned("varnock.internal.repository.TargetRepository")));
    Array const options = addOptions();
    Array const deleted = repository();
    driver::deleteObjects(deleted.get());
    // Three ways to lack a live repository: the right class without elements, an object of another
    // class, and a handle whose object was deleted.
    for (zxArray_tag* refused : {emptyRepository.get(), options.get(), deleted.get()}) {
        EXPECT_EQ(constructRaw(refused), "kelvo:Invoke:InvalidSelf");
    }

    Array made = repository();
    Array const kept = driver::construct(hardwareClass, {made.get()});
    // Deletes the host object and then drops the last array held here, so the lookup below can
    // succeed only if the lookup object keeps the repository itself.
    driver::deleteObjects(made.get());
    made = Array();
    Array const found =
        driver::call(kept.get(), "getDevice", {text(u"HwMaker->HwTargetCpu").get()});
    EXPECT_EQ(ids(found.get()), Texts{u"HwMaker->HwTargetCpu"});
}

}  // namespace
