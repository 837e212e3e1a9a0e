/*
 * Checks what the host library leaves in KvsDictionary: the exact sequence of classes,
 * enumerations, functions and aliases, where each alias leads, and which classes the host can
 * construct directly. Each test first calls Host::get() or repository(), and only then consults
 * the dictionary. The dictionary is reached through static calls, so the tests look at the same
 * registrations and none may leave an extra one behind. The last two tests cover a terminate call
 * and a second registration of a taken name.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostSupport.hpp"
#include "host/repository/TargetRepositoryWrapper.hpp"
#include "kelvo/KvsClass.hpp"
#include "kelvo/KvsDictionary.hpp"
#include "kelvo/factory/Marshaler.hpp"
#include "varnock/utilities/kx/Package.hpp"

namespace {

using namespace host;
using kelvo::KvsDictionary;
using Kind = KvsDictionary::Kind;
using Entry = KvsDictionary::Entry;

TEST(RegistrationTest, PackagesThenAliasesInTheirOrder) {
    Host::get();
    // The comparison covers order as well as content. The nine aliases come after the classes they
    // point to, and their own order differs from that of the classes: Condition precedes
    // ElementQuery here, although ElementQuery is registered first. A new registration has to be
    // inserted at its exact place.
    std::vector<Entry> const expected = {
        {Kind::Class, "varnock.internal.repository.AddOptions"},
        {Kind::Enumeration, "varnock.internal.repository.DataSource"},
        {Kind::Class, "varnock.internal.repository.FileExport"},
        {Kind::Enumeration, "varnock.internal.repository.FileExportType"},
        {Kind::Class, "varnock.internal.repository.RemoveOptions"},
        {Kind::Class, "varnock.internal.repository.Subscription"},
        {Kind::Class, "varnock.internal.repository.TargetRepository"},
        {Kind::Function, "varnock.internal.repository.createTargetRepository"},
        {Kind::Function, "varnock.internal.repository.subscribeToGlobalChanges"},
        {Kind::Function, "targetrepository.create"},
        {Kind::Class, "varnock.internal.repository.query.ElementQuery"},
        {Kind::Class, "varnock.internal.repository.query.Condition"},
        {Kind::Function, "varnock.internal.repository.query.where"},
        {Kind::Function, "varnock.internal.repository.query.is"},
        {Kind::Function, "varnock.internal.repository.query.isNot"},
        {Kind::Function, "targetrepository.query.where"},
        {Kind::Function, "targetrepository.query.is"},
        {Kind::Function, "targetrepository.query.isNot"},
        {Kind::Class, "varnock.internal.repository.helpers.HardwareImplementation"},
        {Kind::Alias, "targetrepository.AddOptions"},
        {Kind::Alias, "targetrepository.DataSource"},
        {Kind::Alias, "targetrepository.FileExport"},
        {Kind::Alias, "targetrepository.FileExportType"},
        {Kind::Alias, "targetrepository.RemoveOptions"},
        {Kind::Alias, "targetrepository.TargetRepository"},
        {Kind::Alias, "targetrepository.helpers.HardwareImplementation"},
        {Kind::Alias, "targetrepository.query.Condition"},
        {Kind::Alias, "targetrepository.query.ElementQuery"},
    };
    EXPECT_EQ(KvsDictionary::registrationLog(), expected);
    // Package members are functions only. The aliases that share the prefix are left out, and so
    // are the functions of the nested query package.
    EXPECT_EQ(KvsDictionary::packageMembers("targetrepository"),
              std::vector<std::string>{"targetrepository.create"});
    EXPECT_EQ(KvsDictionary::packageMembers("targetrepository.query"),
              (std::vector<std::string>{"targetrepository.query.where", "targetrepository.query.is",
                                        "targetrepository.query.isNot"}));
}

TEST(RegistrationTest, AliasesNameTheirClassesAndNothingElse) {
    Host::get();
    // Both lookups must give the same class pointer, so an alias is a second name for one class
    // and not a second class.
    for (std::string const name : {"AddOptions", "DataSource", "FileExport", "FileExportType",
                                   "RemoveOptions", "TargetRepository"}) {
        EXPECT_EQ(KvsDictionary::findClass("targetrepository." + name),
                  KvsDictionary::findClass("varnock.internal.repository." + name))
            << name;
    }
    EXPECT_EQ(
        KvsDictionary::findClass("targetrepository.helpers.HardwareImplementation"),
        KvsDictionary::findClass("varnock.internal.repository.helpers.HardwareImplementation"));
    for (std::string const name : {"ElementQuery", "Condition"}) {
        EXPECT_EQ(KvsDictionary::findClass("targetrepository.query." + name),
                  KvsDictionary::findClass("varnock.internal.repository.query." + name))
            << name;
    }
    // Subscription is registered under its internal name but has no alias, so the short name finds
    // null.
    EXPECT_EQ(KvsDictionary::findClass("targetrepository.Subscription"), nullptr);
    // An alias does not bring a package into being. The helpers prefix occurs in an alias but no
    // function is registered under it, so the package does not exist.
    EXPECT_FALSE(KvsDictionary::hasPackage("targetrepository.helpers"));
}

TEST(RegistrationTest, CreateAndCreateTargetRepositoryAreTwinFunctions) {
    Host::get();
    auto* twin = KvsDictionary::findFunction("targetrepository.create");
    auto* original = KvsDictionary::findFunction(repositoryFunction);
    // Both checks are fatal because the loop below dereferences the pointers, and comparing
    // signatures means something only for two distinct function objects.
    ASSERT_NE(twin, nullptr);
    ASSERT_NE(twin, original);
    for (auto* function : {twin, original}) {
        auto const* signature = function->getMethodSignature();
        EXPECT_EQ(kelvo::internal::nameOf(signature->getOutputType()),
                  "varnock.internal.repository.TargetRepository scalar");
        // One input is declared and none is required, which is why the call with an empty argument
        // list further down is valid.
        EXPECT_EQ(signature->getInputTypes().size(), 1u);
        EXPECT_EQ(signature->getRequiredInputCount(), 0u);
    }
    Array const made = driver::callFunction("targetrepository.create", {});
    EXPECT_EQ(zxGetClassName(made.get()), "varnock.internal.repository.TargetRepository");
    // The class name alone would not show that a native repository stands behind the object, so
    // the bound wrapper is looked up too.
    EXPECT_NE(kelvo::factory::detail::boundWrapper<
                  varnock::repository::internal::kx::ITargetRepositoryWrapper>(made.get()),
              nullptr);
}

TEST(RegistrationTest, OnlyTheOptionsAndHardwareLookupsCanBeConstructed) {
    Host::get();
    for (std::string const name : {addOptionsClass, removeOptionsClass}) {
        Array const made = driver::construct(name);
        EXPECT_EQ(zxGetClassName(made.get()), name);
    }
    Array const repo = repository();
    // Unlike the two options classes, this constructor is given a repository as its argument.
    Array const lookups = driver::construct(
        "varnock.internal.repository.helpers.HardwareImplementation", {repo.get()});
    EXPECT_EQ(zxGetClassName(lookups.get()),
              "varnock.internal.repository.helpers.HardwareImplementation");
    for (std::string const name :
         {"varnock.internal.repository.FileExport", "varnock.internal.repository.Subscription",
          "varnock.internal.repository.TargetRepository",
          "varnock.internal.repository.query.ElementQuery",
          "varnock.internal.repository.query.Condition"}) {
        // Hosts get objects of these classes from functions and methods instead, for example a
        // Condition from is or a FileExport from getFileExport.
        EXPECT_EQ(raised([&] { driver::construct(name); }), "kelvo:Invoke:AbstractClass") << name;
    }
}

TEST(RegistrationTest, TerminateLeavesEverythingUsable) {
    Array const repo = repository();
    Array const options = driver::construct(addOptionsClass);
    // The repository and the options are made before this call and used after it, so the test
    // covers live objects as well as dictionary entries.
    ZBTerminate_varnock_repository();
    EXPECT_NE(KvsDictionary::findClass("targetrepository.AddOptions"), nullptr);
    EXPECT_NE(KvsDictionary::findFunction("targetrepository.create"), nullptr);
    Array const found = driver::call(repo.get(), "get", {text(u"Processor").get()});
    // rfind with position 0 can match only at the start, so this is a prefix test: some concrete
    // or base class of the target package is enough.
    EXPECT_EQ(zxGetClassName(found.get()).rfind("target.", 0), 0u);
    // Options that nobody has changed read as 3, the integer that ThreadsTest finds for the
    // Session enumerator.
    EXPECT_EQ(enumerationValue(driver::getProperty(options.get(), "DataSource").get()), 3);
}

TEST(RegistrationTest, ANameIsRegisteredOnce) {
    Host::get();
    EXPECT_EQ(
        raised([] {
            varnock::utilities::kx::Package("targetrepository")
                .addFunction<varnock::repository::internal::kx::CreateTargetRepository>("create");
        }),
        "kelvo:Invoke:AlreadyRegistered");
    // The refused attempt must leave no entry. The 28 is the length of the list in the first test,
    // so both change together when something is registered.
    EXPECT_EQ(KvsDictionary::registrationLog().size(), 28u);
}

}  // namespace
