/*
 * Reads back the descriptors that the binding layer registers for the repository classes, by
 * asking KvsDictionary for a class or function by name and comparing its flags, members and types
 * with fixed expectations. The first tests just read descriptors; the later ones also construct an
 * enumeration value, invoke a constructor through its descriptor and delete an object to see its
 * wrapper and binding go. Each test starts with Host::get(), before its first lookup, and apart
 * from that host the tests share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HostSupport.hpp"
#include "host/repository/AddOptionsWrapper.hpp"
#include "kelvo/BindingRegistry.hpp"
#include "kelvo/KvsClass.hpp"
#include "kelvo/KvsDictionary.hpp"
#include "kelvo/KvsMethodSignature.hpp"
#include "kelvo/factory/Marshaler.hpp"

namespace {

using namespace host;
using kelvo::KvsClass;
using kelvo::KvsDictionary;

// Puts the package in front of a short class name: full("AddOptions") gives
// "varnock.internal.repository.AddOptions". The query classes sit one package deeper, so the test
// that needs them spells their names out.
std::string full(char const* name) {
    return std::string("varnock.internal.repository.") + name;
}

// Puts all properties before all methods, so the order between the two groups is set here, while
// the order inside each group is the descriptor's own. Overloads are separate descriptors and
// repeat their name.
std::vector<std::string> memberNames(KvsClass const& cls) {
    std::vector<std::string> names;
    for (auto* property : cls.getProperties()) {
        names.push_back(property->getName());
    }
    for (auto* method : cls.getMethods()) {
        names.push_back(method->getName());
    }
    return names;
}

TEST(DescriptorTest, ClassesAndEnumerationsAnswer) {
    Host::get();
    struct Case {
        char const* name;
        bool abstract, enumeration, constructedOnLoad, constructor;
    };
    // The flags stand in the order of the struct. The FileExport row, for example, expects an
    // abstract class, not an enumeration, constructed on load and without a constructor; the
    // DataSource row expects the reverse of each.
    for (Case const& c : std::vector<Case>{{"AddOptions", false, false, true, true},
                                           {"RemoveOptions", false, false, true, true},
                                           {"FileExport", true, false, true, false},
                                           {"TargetRepository", true, false, true, false},
                                           {"Subscription", true, false, true, false},
                                           {"DataSource", false, true, false, true},
                                           {"FileExportType", false, true, false, true}}) {
        auto* info = KvsDictionary::findClassInfo(full(c.name));
        // An ASSERT, since the lines below dereference info. A missing class therefore ends the
        // test, and the later rows are not looked at.
        ASSERT_NE(info, nullptr) << c.name;
        EXPECT_EQ(info->isAbstract(), c.abstract) << c.name;
        EXPECT_EQ(info->isEnumeration(), c.enumeration) << c.name;
        EXPECT_EQ(info->isConstructedOnLoad(), c.constructedOnLoad) << c.name;
        // The lookup takes the full name, but the class info answers with the short one.
        EXPECT_STREQ(info->getName(), c.name);
        EXPECT_STREQ(info->getDescription(), "") << c.name;
        EXPECT_TRUE(info->isDestructible());
        EXPECT_EQ(info->getAccess(), 0);
        KvsClass* cls = KvsDictionary::findClass(full(c.name));
        // A constructor is a method that bears the full name of its class, so the search has a
        // first element exactly when the class can be constructed. The abstract rows expect none.
        EXPECT_EQ(
            cls->findMethods(kelvo::internal::makeInterned(full(c.name))).nextElement() != nullptr,
            c.constructor)
            << c.name;
    }
}

TEST(DescriptorTest, MembersAnswer) {
    Host::get();
    KvsClass* options = KvsDictionary::findClass(addOptionsClass);
    // Relies on the constructor being the first method of the class.
    auto* constructor = options->getMethods().front();
    EXPECT_STREQ(constructor->getName(), addOptionsClass);
    EXPECT_STREQ(constructor->getDescription(), "");
    EXPECT_FALSE(constructor->isDestructible());
    // Dispatch and destructibility are the reverse of what the enumeration's constructor answers
    // at the end of this test.
    EXPECT_TRUE(constructor->isFirstArgDispatch());
    EXPECT_EQ(kelvo::internal::nameOf(constructor->getMethodSignature()->getOutputType()),
              addOptionsClass);
    // The constructor takes nothing and gives back an object of its own class.
    EXPECT_TRUE(constructor->getMethodSignature()->getInputTypes().empty());

    for (auto* property : options->getProperties()) {
        EXPECT_STREQ(property->getDescription(), "");
        EXPECT_EQ(property->getGetAccess(), 0);
        EXPECT_EQ(property->getSetAccess(), 0);
        EXPECT_EQ(property->getPartialMatchPriority(), 1.0);
        EXPECT_TRUE(property->isVisible());
        EXPECT_FALSE(property->isHidden());
    }
    std::vector<std::string> types;
    for (auto* property : options->getProperties()) {
        types.push_back(property->getTypeName());
    }
    // Compares the types in property order, so swapping the data source with one of the logicals
    // fails here even though the set of types stays the same.
    EXPECT_EQ(types,
              (std::vector<std::string>{dataSourceClass, "logical scalar", "logical scalar"}));

    auto* function = KvsDictionary::findFunction(repositoryFunction);
    // The function has no description at all, a null pointer, where the class and its members
    // above answer with an empty string. Code that prints descriptions has to cope with both.
    EXPECT_EQ(function->getDescription(), nullptr);
    EXPECT_TRUE(function->isDestructible());

    KvsClass* sources = KvsDictionary::findClass(dataSourceClass);
    auto* enumConstructor = sources->getMethods().front();
    EXPECT_EQ(enumConstructor->getDescription(), nullptr);
    EXPECT_FALSE(enumConstructor->isFirstArgDispatch());
    EXPECT_TRUE(enumConstructor->isDestructible());
    // The enumeration derives from int32, which is why its members carry a number and why one can
    // be constructed from an int32 scalar.
    EXPECT_EQ(sources->getSuperclasses(),
              std::vector<kelvo::internal::InternedId>{kelvo::internal::makeInterned("int32")});
}

TEST(DescriptorTest, PropertiesComeBeforeMethods) {
    Host::get();
    EXPECT_EQ(memberNames(*KvsDictionary::findClass(full("FileExport"))),
              (std::vector<std::string>{"OverwriteOutput", "Path", "run"}));
    EXPECT_EQ(memberNames(*KvsDictionary::findClass(removeOptionsClass)),
              (std::vector<std::string>{"IncludeAssociations", "IgnoreReusedObjects",
                                        "RemoveHiddenAssociations", "SuppressOutput",
                                        removeOptionsClass}));
    // Every overload counts as an entry of its own: "get" stands here seven times, six in a row
    // and once more at the end, after a second "create". Adding an overload or moving one changes
    // this list.
    EXPECT_EQ(memberNames(*KvsDictionary::findClass(full("TargetRepository"))),
              (std::vector<std::string>{"create", "add", "add", "get", "get", "get", "get", "get",
                                        "get", "remove", "remove", "restore", "restore",
                                        "getFileExport", "create", "get"}));
    EXPECT_TRUE(memberNames(*KvsDictionary::findClass(full("Subscription"))).empty());
    for (char const* query : {"varnock.internal.repository.query.ElementQuery",
                              "varnock.internal.repository.query.Condition"}) {
        EXPECT_EQ(memberNames(*KvsDictionary::findClass(query)),
                  (std::vector<std::string>{"and", "or"}))
            << query;
    }
}

TEST(DescriptorTest, EnumeratorsInOrderWithOneMemberObjectEach) {
    Host::get();
    struct Case {
        char const* enumeration;
        std::vector<std::pair<std::string, int>> enumerators;
    };
    for (Case const& c : std::vector<Case>{{dataSourceClass,
                                            {{"ZorbelInstall", 1},
                                             {"UserInstall", 2},
                                             {"Session", 3},
                                             {"TargetRepositoryLegacy", 4}}},
                                           {exportTypeClass, {{"Zorbel", 1}}}}) {
        std::vector<std::pair<std::string, int>> found;
        for (auto* e : KvsDictionary::findClass(c.enumeration)->getEnumerators()) {
            zxArray_tag* member = e->getMemberObject();
            // Asking twice must give the same array, not an equal copy, so an enumerator has one
            // member object however often it is read.
            EXPECT_EQ(e->getMemberObject(), member);
            EXPECT_EQ(zxGetClassName(member), c.enumeration);
            found.emplace_back(e->getName(), enumerationValue(member));
        }
        EXPECT_EQ(found, c.enumerators);
    }
    // The number picks the enumerator: 2 is UserInstall in the table above.
    Array const made = driver::construct(dataSourceClass, {Array(zxCreateInt32Scalar(2)).get()});
    EXPECT_EQ(enumerationValue(made.get()), 2);
    EXPECT_TRUE(zxIsClass(made.get(), "targetrepository.DataSource"));
}

TEST(DescriptorTest, AConstructorAsksForOneOutputWhenGivenNone) {
    Host::get();
    // nlhs goes in as the number of outputs asked for and comes back as the number the constructor
    // settled on: 0 becomes 1, while 1 and 2 stay as they are.
    for (int asked : {0, 1, 2}) {
        int nlhs = asked;
        int const expected = asked == 0 ? 1 : asked;
        auto* constructor = KvsDictionary::findClass(addOptionsClass)->getMethods().front();
        // Invoked directly, the constructor does not make its object. It expects the output slot
        // to hold a 1x1 array of the class with an interface in element 0, and binds its wrapper
        // to that.
        Array object(omCreateKELVOMatrix(1, 1, kelvo::internal::makeInterned(addOptionsClass)));
        kelvo::KvsInterfacePtr const fresh(
            kelvo::KvsInterface::create(KvsDictionary::findClass(addOptionsClass)));
        omSetArrayElement(object.get(), 0, fresh.get());
        kelvo::KvsValue out[1];
        out[0].array = object.get();
        constructor->invoke(nullptr, nlhs, out, 0, nullptr);
        EXPECT_EQ(nlhs, expected);
        // A bound object after the call shows that the constructor did its work for each count,
        // also when no output was asked for.
        EXPECT_NE(driver::boundObject(object.get(), 0, addOptionsClass), nullptr);
    }
}

TEST(DescriptorTest, DeletingAnObjectDestroysItsWrapperAndItsBinding) {
    Host::get();
    using varnock::repository::internal::kx::IAddOptionsWrapper;
    Array const options = driver::construct(addOptionsClass);
    auto* wrapper = kelvo::factory::detail::boundWrapper<IAddOptionsWrapper>(options.get());
    // Held weakly, so the test does not keep the options alive itself; the record can expire only
    // if the wrapper and every other owner let go of it.
    std::weak_ptr<varnock::repository::AddOptions> const record = wrapper->getOptions();
    ASSERT_TRUE(kelvo::factory::basic::BindingRegistry::isBound(
        static_cast<kelvo::factory::full::Wrappable*>(wrapper)));
    driver::deleteObjects(options.get());
    EXPECT_TRUE(record.expired());
    EXPECT_FALSE(kelvo::factory::basic::BindingRegistry::isBound(
        static_cast<kelvo::factory::full::Wrappable*>(wrapper)));
    // The host array is still there after the delete, but its object is not, so reading a property
    // is refused instead of reaching the destroyed wrapper.
    EXPECT_EQ(raised([&] { driver::getProperty(options.get(), "SuppressOutput"); }),
              "kelvo:Invoke:InvalidSelf");
}

}  // namespace
