#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "../target/TestModel.hpp"
#include "ormel/ReferenceCollection.hpp"
#include "support/Watchdog.hpp"
#include "target/testing/NestedObjectsPlugin.hpp"
#include "target/testing/TestingModel.hpp"
#include "varnock/plugins/creation/service/CreationPluginRegistration.hpp"
#include "varnock/plugins/creation/service/createTargetCreationPluginService.hpp"

namespace varnock::plugins::creation::service {
namespace {

using utilities::types::Variant;

Variant text(char16_t const* value) {
    return std::vector<std::u16string>{value};
}

TEST(CreationPluginService, AnswersRegisteredPluginsForTheirClassAndArgument) {
    auto service = createTargetCreationPluginService(u"");
    ASSERT_TRUE(service);
    ormel::meta::Class const holder = target::testing::Holder::metaClass();
    std::vector<Variant> const remaining = {text(u"Nested"), text(u"yes")};
    EXPECT_FALSE(service->getCreationPlugin(holder, remaining, {}));
    {
        CreationPluginRegistration registration(
            holder, u"Nested", [](auto const&, auto const&, auto const&) {
                return std::make_shared<target::testing::NestedObjectsPlugin>(
                    target::testing::Function::metaClass(), 3);
            });
        EXPECT_TRUE(service->getCreationPlugin(holder, remaining, {}));
        EXPECT_FALSE(service->getCreationPlugin(holder, {text(u"Other"), text(u"x")}, {}));
        EXPECT_FALSE(
            service->getCreationPlugin(target::testing::NoteHolder::metaClass(), remaining, {}));
    }
    EXPECT_FALSE(service->getCreationPlugin(holder, remaining, {}));
}

// A factory may own registrations of its own (a helper's, say): they go with it, and their
// destructors take the registry's lock again.
TEST(CreationPluginService, AFactoryThatHoldsARegistrationIsUnregistered) {
    support::Watchdog const watchdog(std::chrono::seconds(60), "unregistering a factory");
    auto service = createTargetCreationPluginService(u"");
    ormel::meta::Class const holder = target::testing::Holder::metaClass();
    std::vector<Variant> const remaining = {text(u"Helper"), text(u"yes")};
    {
        auto helper = std::make_shared<CreationPluginRegistration>(
            holder, u"Helper", [](auto const&, auto const&, auto const&) {
                return std::make_shared<target::testing::NestedObjectsPlugin>(
                    target::testing::Function::metaClass(), 1);
            });
        CreationPluginRegistration const owner(
            holder, u"Owner", [helper = std::move(helper)](auto const&, auto const&, auto const&) {
                (void)helper;
                return std::shared_ptr<ITargetCreationPlugin>();
            });
        EXPECT_TRUE(service->getCreationPlugin(holder, remaining, {}));
    }
    EXPECT_FALSE(service->getCreationPlugin(holder, remaining, {}));
}

TEST(CreationPluginService, NestedObjectsPluginAddsObjectsWithoutIdentifiers) {
    ormel::Model model = target::test::newModel();
    auto holder = target::test::make<target::Data>(model, target::testing::Holder::metaClass());
    target::testing::NestedObjectsPlugin plugin(target::testing::Function::metaClass(), 3);
    plugin.apply(holder);
    // Holder's assignable properties by name: Items first among collections, Other among singles.
    target::Object const single(target::test::get(holder, u"Other").getElement());
    ASSERT_TRUE(single);
    EXPECT_EQ(single->getId(), u"");
    ormel::ReferenceCollection const& items = target::test::refs(holder, u"Items");
    ASSERT_EQ(items.size(), 2U);
    EXPECT_EQ(target::Object(items[1])->getId(), u"");
    EXPECT_EQ(single->getModel(), model);
}

}  // namespace
}  // namespace varnock::plugins::creation::service
