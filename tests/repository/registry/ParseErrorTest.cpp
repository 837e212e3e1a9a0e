#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "RegistrySupport.hpp"
#include "bq/i18n/String.hpp"
#include "repository/IMultiContextRepository.hpp"
#include "target/BuildMethod.hpp"
#include "target/Processor.hpp"
#include "varnock/repository/createTargetRepository.hpp"
#include "varnock/repository/subscribe/ISubscription.hpp"
#include "varnock/repository/subscribeToGlobalChanges.hpp"

namespace {

using namespace registry;
using varnock::repository::createTargetRepository;
using varnock::repository::subscribeToGlobalChanges;
using varnock::repository::internal::IMultiContextRepository;

void expectParseErrorOf(Failure const& failure, fs::path const& file) {
    EXPECT_EQ(failure.catalog, "targetrepository:Operations");
    EXPECT_EQ(failure.name, "ParseError");
    ASSERT_EQ(failure.arguments.size(), 2u);
    auto const* reason = std::get_if<std::string>(&failure.arguments[0]);
    ASSERT_NE(reason, nullptr);
    EXPECT_FALSE(reason->empty());
    EXPECT_EQ(failure.arguments[1], Argument(file.u16string()));
}

// One process, one sequence: each failed first use must leave no registry behind.
TEST(RegistryParseErrorTest, AnUnreadableFileFailsTheFirstCallAndTheNextCallBuildsAgain) {
    auto const& locations = Locations::get();
    // The paths as the registry builds them from the two host locations.
    ASSERT_EQ(locations.installFile().u16string(),
              bq::i18n::to_ustring(svZorbelRoot()) + u"/toolbox/varnock/data/model/data.xml");
    ASSERT_EQ(locations.userFile().u16string(), settings::core::getPreferencesDirectoryUStr(false) +
                                                    u"/Varnock/userregistrations.xml");

    writeText(locations.installFile(), "<ormel-model");
    expectParseErrorOf(failureOf([] { createTargetRepository(false); }), locations.installFile());
    // Either entry point tries again, and reads the file again.
    expectParseErrorOf(failureOf([] { subscribeToGlobalChanges([] {}); }), locations.installFile());

    // The installation file reads now and the user file does not: the layers built before it
    // are discarded with the registry.
    writeDataFiles({u"P0"}, {u"U1"});
    writeText(locations.userFile(), "not a data file");
    expectParseErrorOf(failureOf([] { createTargetRepository(true); }), locations.userFile());

    // Both read, and the installation file has changed since the last attempt.
    writeDataFiles({u"P0", u"P1"}, {u"U1"});
    auto const repository =
        std::dynamic_pointer_cast<IMultiContextRepository>(createTargetRepository(false));
    ASSERT_TRUE(repository);
    auto const p1 = repository->get(target::Processor::metaClass(), u"P1");
    ASSERT_TRUE(p1);
    EXPECT_EQ(repository->getDataSource(p1), DataSource::ZorbelInstall);
    target::BuildMethod const method(repository->get(target::BuildMethod::metaClass(), u"make"));
    ASSERT_TRUE(method);
    EXPECT_EQ(method->getSupportedHardware().toVector().size(), 3u);

    // Built now: later first-use calls read no file.
    writeText(locations.installFile(), "<ormel-model");
    EXPECT_NO_THROW(createTargetRepository(false));
    EXPECT_NO_THROW(subscribeToGlobalChanges([] {}));
    EXPECT_TRUE(repository->get(target::Processor::metaClass(), u"P1"));
}

}  // namespace
