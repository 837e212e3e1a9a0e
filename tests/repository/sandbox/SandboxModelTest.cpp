/*
 * Checks that a sandbox puts its copies and new objects into the model it was given, that a copy
 * shares no element with its source or with another copy, and that clearing spares an object a
 * handle still holds. The fixture gives one model to the sandbox and builds source objects in a
 * separate scratch, so a test can look straight into the model to see what a sandbox call left
 * there. Copies are compared by value with equalTo and by identity through sets of element
 * pointers.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "foundation/core/except/Exception.hpp"
#include "repository/datacontext/TestObjects.hpp"
#include "repository/sandbox/SandboxModel.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/Processor.hpp"
#include "target/testing/TestingModel.hpp"
#include "varnock/errors/DataMessages.hpp"

namespace varnock::repository::testing {
namespace {

using internal::SandboxModel;
using ::testing::ElementsAre;

// Every element reachable from root through properties, root included.
std::set<ormel::ModelElementImpl const*> reachable(ormel::ModelElement const& root) {
    std::set<ormel::ModelElementImpl const*> seen;
    // A std::function, because the lambda has to name itself to recurse. The insert into seen both
    // records an element and ends the recursion at one already met, so a cyclic graph terminates.
    std::function<void(ormel::ModelElement const&)> walk = [&](ormel::ModelElement const& e) {
        if (!e || !seen.insert(e.get()).second) {
            return;
        }
        for (auto const& property : implOf(e).getMetaClassImpl().getAllAttributes()) {
            // Follows only properties that are not derived and whose type is a class other than an
            // enum; the others lead to no further element of the graph.
            if (property->isDerived() || !property->getType()->isClass() ||
                property->getType()->isEnum()) {
                continue;
            }
            if (property->isMany()) {
                for (auto const& item : implOf(e).getReferences(property).getItems()) {
                    walk(item);
                }
            } else {
                walk(implOf(e).get(property, publicAccess).getElement());
            }
        }
    };
    walk(root);
    return seen;
}

class SandboxModelTest : public ::testing::Test {
protected:
    // Must stay declared before sandbox, which is initialised from it; members are constructed in
    // declaration order.
    ormel::Model model = newModel();
    SandboxModel sandbox{model};
    Scratch scratch;

    target::Processor processorWithLanguage() const {
        auto p = scratch.make<target::Processor>(target::Processor::metaClass(), u"M4");
        setText(p, u"Manufacturer", u"Arm");
        addItem(p, u"LanguageImplementations",
                scratch.make(target::LanguageImplementation::metaClass(), u"C"));
        return p;
    }
};

TEST_F(SandboxModelTest, CopiesAreDeepDistinctAndIndependent) {
    auto original = processorWithLanguage();
    auto first = sandbox.copy(original);
    auto second = sandbox.copy(original);

    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_TRUE(first->equalTo(original));
    EXPECT_TRUE(second->equalTo(original));
    EXPECT_TRUE(model->contains(first));
    auto const originals = reachable(original);
    auto const firsts = reachable(first);
    auto const seconds = reachable(second);
    // Equal sizes show that no element was dropped or added, and the loop below that none is
    // shared. A copy that kept a pointer to the original language implementation would pass
    // equalTo and fail here.
    EXPECT_EQ(firsts.size(), originals.size());
    for (auto const* element : firsts) {
        EXPECT_EQ(originals.count(element), 0U);
        EXPECT_EQ(seconds.count(element), 0U);
    }

    // Changing a copy, down to its language implementation, leaves the original alone.
    target::Object(first)->setName(u"Changed");
    setText(items(first, u"LanguageImplementations").at(0), u"Name", u"Changed too");
    EXPECT_EQ(original->getId(), u"Arm->M4");
    EXPECT_EQ(target::Object(items(original, u"LanguageImplementations").at(0))->getId(), u"C");
    EXPECT_TRUE(second->equalTo(original));
}

TEST_F(SandboxModelTest, CreateMakesAnInitialisedObjectOfAConcreteClassOnly) {
    auto language = sandbox.create(target::LanguageImplementation::metaClass());
    ASSERT_TRUE(language);
    EXPECT_TRUE(model->contains(language));
    // The DataTypes reference is taken as the sign that create initialised the object and did not
    // merely instantiate it.
    EXPECT_TRUE(getRef(language, u"DataTypes"));
    EXPECT_EQ(language.getImpl().getMetaClass(), target::LanguageImplementation::metaClass());

    using CannotCreate =
        foundation::core::except::Exception<varnock::Data::CannotCreateObject, std::exception>;
    // Counted before the refused create, so an element left behind by the failure would show as a
    // difference afterwards.
    auto const before = model->getElementCount();
    try {
        sandbox.create(target::Object::metaClass());
        FAIL() << "no CannotCreateObject";
    } catch (CannotCreate const& e) {
        using Argument = resource_core::BaseMsgID::Argument;
        EXPECT_THAT(e.GetBaseMsgIDObj().arguments(),
                    ElementsAre(Argument(std::u16string(u"target.Object"))));
    }
    EXPECT_EQ(model->getElementCount(), before);
}

TEST_F(SandboxModelTest, ClearDestroysOnlyTopLevelObjectsNobodyHolds) {
    auto kept = sandbox.create(target::Processor::metaClass());
    // Only the raw pointer is kept: the handle that create returns dies at the end of this
    // statement, so nothing in the test holds the object when clear runs. The same goes for
    // copied.
    auto dropped = sandbox.create(target::Processor::metaClass()).get();
    auto copied = sandbox.copy(processorWithLanguage()).get();

    sandbox.clear();

    std::set<ormel::ModelElementImpl const*> remaining;
    for (auto const& element : model->getTopLevelElements()) {
        remaining.insert(element.get());
    }
    // After clear the pointers of dropped and copied may dangle, so they are compared as values
    // and must not be dereferenced.
    EXPECT_EQ(remaining.count(kept.get()), 1U);
    EXPECT_EQ(remaining.count(dropped), 0U);
    EXPECT_EQ(remaining.count(copied), 0U);
}

TEST(SharedSandboxModelTest, OneSandboxForTheProcess) {
    auto first = internal::getSharedSandboxModel();
    auto second = internal::getSharedSandboxModel();
    ASSERT_TRUE(first);
    EXPECT_EQ(first.get(), second.get());
}

}  // namespace
}  // namespace varnock::repository::testing
