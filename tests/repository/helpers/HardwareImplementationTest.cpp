/*
 * Checks the queries of HardwareImplementation for processors, FPGAs, their vendors and the build
 * methods that support them. The fixture builds components from a few named fields and stores them
 * in a layer, and the tests then query through a helper working on the same repository. Most
 * expectations turn on three things: whether a component counts as implemented, which text stands
 * in for a vendor left empty, and how letter case affects order and matching. The last test
 * repeats some queries over a data protection proxy to tell stored instances from copies.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RepositoryFixture.hpp"
#include "repository/internal/TargetRepositoryDataProtectionProxy.hpp"
#include "repository/sandbox/SandboxModel.hpp"
#include "target/Alias.hpp"
#include "target/BuildMethod.hpp"
#include "target/FPGA.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/Processor.hpp"
#include "target/testing/TestingModel.hpp"
#include "varnock/repository/helpers/HardwareImplementation.hpp"

namespace {

using namespace fixture;
using varnock::repository::helpers::HardwareImplementation;
using Component = HardwareImplementation::Component;
using Platform = HardwareImplementation::Platform;
using Texts = std::vector<std::u16string>;

// Filled with designated initialisers, which must follow the order of declaration, so moving a
// field breaks the calls that name it. Fields left out keep these defaults: a generic, implemented
// component that is not excluded.
struct DeviceFields {
    std::u16string manufacturer = {};
    std::u16string name = {};
    std::u16string vendor = {};
    Platform platform = Platform::Generic;
    bool implemented = true;  // processors only: has a language implementation
    bool excluded = false;
};

class HardwareTest : public ::testing::Test {
protected:
    // Creates a component of cls that is not yet in a layer; tests pass it to store when a query
    // has to find it.
    Component component(ormel::meta::Class const& cls, DeviceFields const& definition) {
        Component made(repository.create(cls));
        made->setManufacturer(definition.manufacturer);
        made->setName(definition.name);
        made->setVendor(definition.vendor);
        made->setPlatform(definition.platform);
        made->setExcluded(definition.excluded);
        // Classes derived from Processor get the shared language implementation too. For an FPGA
        // the implemented field has no effect.
        if (definition.implemented && cls->conformsTo(target::Processor::metaClass())) {
            target::Processor(made)->getLanguageImplementationsMutable().append(li);
        }
        return made;
    }

    target::Processor processor(DeviceFields const& definition) {
        return target::Processor(component(target::Processor::metaClass(), definition));
    }

    target::FPGA fpga(DeviceFields const& definition) {
        return target::FPGA(component(target::FPGA::metaClass(), definition));
    }

    // Stores the components in the session layer; returns the stored instances.
    std::vector<Component> store(std::vector<Component> const& components,
                                 DataSource source = DataSource::Session) {
        auto const stored =
            layers.put(source, std::vector<target::Object>(components.begin(), components.end()));
        return std::vector<Component>(stored.begin(), stored.end());
    }

    // The identifier joins manufacturer and name, as in "Acme->A1", and is the bare name when
    // there is no manufacturer.
    static Texts ids(std::vector<Component> const& components) {
        Texts result;
        for (auto const& c : components) {
            result.push_back(c->getId());
        }
        return result;
    }

    target::LanguageImplementation makeLanguageImplementation(std::u16string const& name) {
        target::LanguageImplementation made(
            repository.create(target::LanguageImplementation::metaClass()));
        made->setName(name);
        return made;
    }

    FourLayers layers;
    // Members are initialised in this order, and each of the next ones needs an earlier one:
    // repository and hardware need layers, and li is created through repository.
    TargetRepository& repository = *layers.repository;
    HardwareImplementation hardware{layers.repository};
    target::LanguageImplementation const li = makeLanguageImplementation(u"C");
};

TEST_F(HardwareTest, OnlyAProcessorOfExactlyThatClassNeedsALanguageImplementation) {
    struct Case {
        char const* what;
        Component component;
        bool expected;
    };
    // The same missing language implementation gives false for a plain processor and true for
    // SpecialProcessor, since the requirement is tied to the exact class.
    std::vector<Case> const cases = {
        {"processor without", processor({.name = u"P", .implemented = false}), false},
        {"processor with", processor({.name = u"P"}), true},
        {"FPGA", fpga({.name = u"F"}), true},
        {"derived processor without",
         component(target::testing::SpecialProcessor::metaClass(), {.implemented = false}), true},
    };
    // The call gives a predicate, which is then applied to one component at a time.
    auto const test = hardware.hasHardwareImplementation();
    for (auto const& c : cases) {
        EXPECT_EQ(test(c.component), c.expected) << c.what;
    }
}

TEST_F(HardwareTest, GetImplementationGivesTheFirstLanguageImplementation) {
    // The fixture has already appended li, so the implementation added below is the second one.
    target::Processor const two = processor({.name = u"Two"});
    auto const second = makeLanguageImplementation(u"Second");
    two->getLanguageImplementationsMutable().append(second);
    EXPECT_EQ(hardware.getImplementation(two), li);

    // An element that is still a placeholder is resolved on the way out.
    target::Processor const placeholder = processor({.name = u"Placeholder", .implemented = false});
    auto const resolved = makeLanguageImplementation(u"Resolved");
    // The proxy runs its function to find the real element; getImplementation has to return that
    // element and not the proxy.
    placeholder->getLanguageImplementationsMutable().append(
        target::LanguageImplementation(ormel::ModelElementImpl::createProxy(
            target::LanguageImplementation::metaClass(),
            [resolved] { return ormel::ModelElement(resolved); })));
    EXPECT_EQ(hardware.getImplementation(placeholder), resolved);

    std::string const queryApi = "targetrepository:QueryAPI/";
    // An empty processor and a processor with no language implementation are reported by different
    // messages.
    EXPECT_EQ(raisedBy([&] { hardware.getImplementation(target::Processor()); }),
              message(queryApi + "InvalidProcessor"));
    EXPECT_EQ(raisedBy([&] { hardware.getImplementation(processor({.implemented = false})); }),
              message(queryApi + "NoLanguageImplementations"));
}

TEST_F(HardwareTest, VendorListHoldsEachListedVendorOnceWithTheTwoCatchAllsLast) {
    // Rows 4 to 6 show that duplicates are dropped by exact text: "Acme" appears once although two
    // rows have it, and "acme" stays a separate entry.
    store({
        processor({.name = u"1", .vendor = u"Custom Processor"}),
        processor({.name = u"2", .vendor = u"Zeta Corp"}),
        fpga({.name = u"3"}),  // listed under its fallback, "ASIC/FPGA"
        processor({.name = u"4", .vendor = u"acme"}),
        processor({.name = u"5", .vendor = u"Acme"}),
        processor({.name = u"6", .vendor = u"Acme"}),
        processor({.name = u"7", .vendor = u"AcmeX"}),
        processor({.manufacturer = u"Bolt", .name = u"8"}),  // fallback: the manufacturer
        processor({.name = u"9", .vendor = u"Prod", .platform = Platform::Production}),
        // Never listed:
        processor({.name = u"10", .vendor = u"NoImplementation", .implemented = false}),
        processor({.name = u"11", .vendor = u"Flagged", .excluded = true}),
        component(target::testing::SpecialProcessor::metaClass(),
                  {.name = u"12", .vendor = u"DerivedProcessor"}),
        component(target::testing::SpecialFPGA::metaClass(),
                  {.name = u"13", .vendor = u"DerivedFPGA"}),
    });
    // Sorting is by character code, so capitals come first and "acme" follows "Zeta Corp".
    // "ASIC/FPGA" and "Custom Processor" are kept out of that order and put at the end.
    Texts const generic = {u"Acme",      u"AcmeX",           u"Bolt", u"Zeta Corp", u"acme",
                           u"ASIC/FPGA", u"Custom Processor"};
    EXPECT_EQ(hardware.getVendorList(Platform::Target), generic);
    EXPECT_EQ(hardware.getVendorList(Platform::Generic), generic);
    // Production gets the generic devices' vendors as well as its own, so "Prod" is added and
    // nothing is lost.
    EXPECT_EQ(hardware.getVendorList(Platform::Production),
              (Texts{u"Acme", u"AcmeX", u"Bolt", u"Prod", u"Zeta Corp", u"acme", u"ASIC/FPGA",
                     u"Custom Processor"}));
}

TEST_F(HardwareTest, VendorListOfAPlatformThatNothingFitsIsEmpty) {
    // The two catch-all entries are not added on their own: with no fitting device the list is
    // empty.
    EXPECT_TRUE(hardware.getVendorList(Platform::Target).empty());
    // A Production device does not count for Target, so the same query stays empty after this.
    store({processor({.name = u"P", .vendor = u"Acme", .platform = Platform::Production})});
    EXPECT_TRUE(hardware.getVendorList(Platform::Target).empty());
    EXPECT_EQ(hardware.getVendorList(Platform::Production), Texts{u"Acme"});
}

TEST_F(HardwareTest, DevicesAreOrderedByTheirOrderingTextAndFilteredByVendorIgnoringCase) {
    store({
        processor({.manufacturer = u"Zeta", .name = u"Z1", .vendor = u"Acme"}),
        processor({.manufacturer = u"acme", .name = u"A2"}),  // fallback vendor "acme"
        processor({.manufacturer = u"Other", .name = u"O1", .vendor = u"ACME"}),
        processor({.manufacturer = u"Acme", .name = u"A1", .vendor = u"Acme", .excluded = true}),
        processor({.manufacturer = u"Acme",
                   .name = u"A3",
                   .vendor = u"Acme",
                   .platform = Platform::Production}),
        processor({.manufacturer = u"Acme", .name = u"NoImpl", .implemented = false}),
        component(target::testing::SpecialProcessor::metaClass(),
                  {.manufacturer = u"Acme", .name = u"Derived", .vendor = u"Acme"}),
        fpga({.manufacturer = u"Chips", .name = u"F1"}),  // fallback vendor "ASIC/FPGA"
        processor({.name = u"Bare"}),                     // no vendor text, empty fallback
    });
    struct Case {
        char const* what;
        std::vector<Component> devices;
        Texts expected;
    };
    // The device lists are computed while this table is built, so the components have to be stored
    // before it. NoImpl and Derived appear in no row: one lacks an implementation, the other is of
    // a derived class. The vendor "aCmE" finds A2 through its manufacturer, as its vendor text is
    // empty, while an empty vendor finds Bare, F1 and A2 because their own vendor text is empty.
    // A1 is excluded and shows up only when the third argument is true.
    std::vector<Case> const cases = {
        {"every vendor",
         hardware.getDevices(Platform::Target),
         {u"Bare", u"Chips->F1", u"Other->O1", u"Zeta->Z1", u"acme->A2"}},
        {"a vendor, ignoring case",
         hardware.getDevices(Platform::Target, u"aCmE"),
         {u"Other->O1", u"Zeta->Z1", u"acme->A2"}},
        {"flagged ones when asked",
         hardware.getDevices(Platform::Target, u"acme", true),
         {u"Acme->A1", u"Other->O1", u"Zeta->Z1", u"acme->A2"}},
        {"flagged ones left out",
         hardware.getDevices(Platform::Target, u"acme", false),
         {u"Other->O1", u"Zeta->Z1", u"acme->A2"}},
        {"the platform's own",
         hardware.getDevices(Platform::Production, u"Acme"),
         {u"Acme->A3", u"Other->O1", u"Zeta->Z1", u"acme->A2"}},
        {"the FPGA fallback", hardware.getDevices(Platform::Target, u"asic/fpga"), {u"Chips->F1"}},
        {"an empty vendor matches every empty vendor text",
         hardware.getDevices(Platform::Target, u""),
         {u"Bare", u"Chips->F1", u"acme->A2"}},
        {"an unknown vendor", hardware.getDevices(Platform::Target, u"Nobody"), {}},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(ids(c.devices), c.expected) << c.what;
    }
}

TEST_F(HardwareTest, TwoDevicesWithTheSameOrderingTextGiveTheFirstOneMet) {
    // ZorbelInstall is met before Session, so this instance has to win.
    auto const first =
        store({processor({.manufacturer = u"Acme", .name = u"Dup", .vendor = u"Acme"})},
              DataSource::ZorbelInstall);
    // A layer filled on its own may hold a different object under the same identifier.
    layers.putAlone(
        DataSource::Session,
        {processor(
            {.manufacturer = u"Acme", .name = u"Dup", .vendor = u"Acme", .excluded = true})});
    // Excluded devices are asked for, so the one in Session is dropped for its equal ordering text
    // and not by the filter.
    auto const devices = hardware.getDevices(Platform::Target, u"Acme", true);
    ASSERT_EQ(devices.size(), 1U);
    EXPECT_EQ(devices.front(), first.front());
    // The two differ in this flag, which confirms which one was kept.
    EXPECT_FALSE(devices.front()->isExcluded());
}

TEST_F(HardwareTest, GetDeviceByManufacturerAndNameIgnoresCaseButNotTheImplementation) {
    // Widget is both excluded and for Production, so finding it shows that neither matters to this
    // query.
    auto const stored = store({
        processor({.manufacturer = u"Acme",
                   .name = u"Widget",
                   .platform = Platform::Production,
                   .excluded = true}),
        component(target::testing::SpecialProcessor::metaClass(),
                  {.manufacturer = u"Acme", .name = u"Special", .implemented = false}),
        processor({.manufacturer = u"Acme", .name = u"Bare", .implemented = false}),
        fpga({.manufacturer = u"Acme", .name = u"Chip"}),
    });
    EXPECT_EQ(hardware.getDevice(u"ACME", u"widget"), std::vector<Component>{stored[0]});
    // A derived class is no obstacle here, nor are platform and flag.
    EXPECT_EQ(hardware.getDevice(u"acme", u"SPECIAL"), std::vector<Component>{stored[1]});
    // Bare is a plain processor without a language implementation, and so is not found even though
    // both texts match exactly.
    EXPECT_TRUE(hardware.getDevice(u"Acme", u"Bare").empty());
    EXPECT_EQ(hardware.getDevice(u"Acme", u"chip"), std::vector<Component>{stored[3]});
    // No stored component has an empty name, and an empty name does not act as a wildcard for the
    // manufacturer.
    EXPECT_TRUE(hardware.getDevice(u"Acme", u"").empty());
}

TEST_F(HardwareTest, GetDeviceOfOneTextTriesTheNameThenTheIdentifier) {
    auto const stored = store({
        processor({.manufacturer = u"Acme", .name = u"Widget"}),
        processor({.name = u"Same"}),
        processor({.manufacturer = u"Acme", .name = u"Bare", .implemented = false}),
        processor({.name = u"Lonely", .implemented = false}),
        fpga({.name = u"Chip"}),
        processor({.manufacturer = u"Acme", .name = u""}),
    });
    // The alias gives the widget a second identifier. No component is named W1, so the case "w1"
    // can be answered by the identifier lookup alone, which also ignores case.
    target::Alias const alias(repository.create(target::Alias::metaClass()));
    alias->setName(u"W1");
    alias->setFor(stored[0]);
    layers.put(DataSource::Session, alias);

    struct Case {
        std::u16string text;
        std::vector<Component> expected;
    };
    // The expected lists hold the stored handles, so a row checks which instance is found.
    // "Acme->" leads to the component whose name is empty, and a text that fits neither way gives
    // an empty list instead of an error.
    std::vector<Case> const cases = {
        {u"acme->WIDGET", {stored[0]}},
        // Equal parts fall back to an empty manufacturer.
        {u"same->Same", {stored[1]}},
        {u"->Same", {stored[1]}},
        // Without an implementation the name query fails, the identifier finds it.
        {u"Acme->Bare", {stored[2]}},
        {u"lonely", {stored[3]}},
        {u"CHIP", {stored[4]}},
        {u"w1", {stored[0]}},
        {u"Acme->", {stored[5]}},
        {u"Acme->Nothing", {}},
        {u"Nothing", {}},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(hardware.getDevice(c.text), c.expected)
            << std::string(c.text.begin(), c.text.end());
    }
}

TEST_F(HardwareTest, BuildMethodsAreThoseNamingAComponentEqualToTheProcessor) {
    auto const stored = store({processor({.manufacturer = u"Acme", .name = u"One"}),
                               processor({.manufacturer = u"Acme", .name = u"Two"})});
    // Inside this lambda, hardware is the list of components passed in and hides the fixture's
    // member of that name.
    auto const method = [&](std::u16string const& name, std::vector<Component> const& hardware) {
        target::BuildMethod made(repository.create(target::BuildMethod::metaClass()));
        made->setName(name);
        for (auto const& c : hardware) {
            made->getSupportedHardwareMutable().append(c);
        }
        return target::Object(made);
    };
    // The methods lie in two layers so that the order of results is checked too: UserInstall comes
    // before Session, hence OnlyOne before Both.
    layers.put(DataSource::UserInstall, method(u"OnlyOne", {stored[0]}));
    // Both lists the first processor in second place, so a search that looked at the first entry
    // alone would miss it.
    layers.put(DataSource::Session,
               std::vector<target::Object>{method(u"Both", {stored[1], stored[0]}),
                                           method(u"OnlyTwo", {stored[1]})});

    auto const names = [](std::vector<target::BuildMethod> const& methods) {
        Texts result;
        for (auto const& m : methods) {
            result.push_back(m->getName());
        }
        return result;
    };
    EXPECT_EQ(names(hardware.getBuildMethods(target::Processor(stored[0]))),
              (Texts{u"OnlyOne", u"Both"}));
    // Equality, not identity: an equal processor outside the repository finds the same.
    EXPECT_EQ(names(hardware.getBuildMethods(processor({.manufacturer = u"Acme", .name = u"Two"}))),
              (Texts{u"Both", u"OnlyTwo"}));
    EXPECT_EQ(raisedBy([&] { hardware.getBuildMethods(target::Processor()); }),
              message("targetrepository:QueryAPI/InvalidProcessor"));
}

TEST_F(HardwareTest, OverADataProtectionProxyOnlyTheDeviceListsHandOutStoredInstances) {
    auto const stored = store(
        {processor({.manufacturer = u"Acme", .name = u"Widget"}), processor({.name = u"Lonely"})});
    target::BuildMethod method(repository.create(target::BuildMethod::metaClass()));
    method->setName(u"Make");
    method->getSupportedHardwareMutable().append(stored[0]);
    // Keeps the instance returned by put, which is what the copy is compared with below.
    target::Object const storedMethod = layers.put(DataSource::Session, method);

    // Wraps the fixture's own repository, so guarded queries see the components stored above.
    HardwareImplementation const guarded(
        std::make_shared<varnock::repository::internal::TargetRepositoryDataProtectionProxy>(
            layers.repository, varnock::repository::internal::getSharedSandboxModel()));
    // A copy is a non-empty element that is another instance than the original, equal to it in
    // content, and held by no layer. Comparing handles tells instances apart, while equalTo
    // compares what they contain.
    auto const isCopyOf = [&](target::Object const& copy, target::Object const& original) {
        return copy && copy != original && copy->equalTo(original) && !layers.inAnyLayer(copy);
    };

    // The lists hand out the handles their query was shown.
    EXPECT_EQ(guarded.getDevices(Platform::Target), (std::vector<Component>{stored[0], stored[1]}));
    // Everything the repository returns is a copy.
    auto const byName = guarded.getDevice(u"Acme->Widget");
    // Stops the test on a wrong size, because the next line reads element 0.
    ASSERT_EQ(byName.size(), 1U);
    EXPECT_TRUE(isCopyOf(byName[0], stored[0]));
    auto const byId = guarded.getDevice(u"Lonely");
    ASSERT_EQ(byId.size(), 1U);
    EXPECT_TRUE(isCopyOf(byId[0], stored[1]));
    auto const methods = guarded.getBuildMethods(target::Processor(stored[0]));
    ASSERT_EQ(methods.size(), 1U);
    EXPECT_TRUE(isCopyOf(methods[0], storedMethod));
}

}  // namespace
