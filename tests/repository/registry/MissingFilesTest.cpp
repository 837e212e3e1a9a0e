/*
 * Builds the process-wide registry over a scratch folder that holds no data files, then writes one
 * processor to the user layer and reads it back. Asking for the locations comes first, because
 * that call points the host paths into the scratch folder before a repository can look for them.
 * The folder checks depend on the same order: nothing exists before loading, the preferences
 * folder alone exists after it, and the user file appears with the first add.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RegistrySupport.hpp"
#include "repository/IMultiContextRepository.hpp"
#include "repository/datacontext/IDataContext.hpp"
#include "repository/internal/DataContextRegistry.hpp"
#include "target/Processor.hpp"
#include "varnock/repository/createTargetRepository.hpp"

namespace {

using namespace registry;
using varnock::repository::createTargetRepository;
using varnock::repository::internal::DataContextRegistry;
using varnock::repository::internal::IMultiContextRepository;

// Neither data file exists, nor the installation root or the preferences folder.
TEST(RegistryMissingFilesTest, MissingFilesLoadAsEmptyLayersUntilTheFirstWrite) {
    auto const& locations = Locations::get();
    ASSERT_FALSE(fs::exists(locations.root()));
    ASSERT_FALSE(fs::exists(locations.preferences()));

    auto const repository =
        std::dynamic_pointer_cast<IMultiContextRepository>(createTargetRepository(false));
    ASSERT_TRUE(repository);
    auto const& contexts = DataContextRegistry::getInstance().getDataContexts();

    // The at lookup throws for an absent key, so these lines also require the three layers to be
    // registered although nothing was read into them.
    EXPECT_TRUE(contexts.at(DataSource::ZorbelInstall)->getObjects().empty());
    EXPECT_TRUE(contexts.at(DataSource::UserInstall)->getObjects().empty());
    EXPECT_TRUE(contexts.at(DataSource::TargetRepositoryLegacy)->getObjects().empty());
    auto const host = repository->get(target::Processor::metaClass(), u"ZORBEL Host");
    ASSERT_TRUE(host);
    EXPECT_EQ(repository->getDataSource(host), DataSource::Session);
    // Loading writes nothing; the host makes the preferences folder, so the first write needs to
    // make one level only.
    EXPECT_FALSE(fs::exists(locations.root()));
    EXPECT_FALSE(fs::exists(locations.userFile().parent_path()));
    EXPECT_TRUE(fs::is_directory(locations.preferences()));

    auto const scratch = newModel();
    repository->add({make<target::Processor>(scratch, u"First-1")},
                    quietTo(DataSource::UserInstall));
    ASSERT_TRUE(fs::exists(locations.userFile()));
    // Reloads the layer from its file, so the lookup below finds what was written to disk and not
    // the objects left in memory by the add.
    repository->restore(DataSource::UserInstall);
    auto const reread = repository->get(target::Processor::metaClass(), u"First-1");
    ASSERT_TRUE(reread);
    EXPECT_EQ(repository->getDataSource(reread), DataSource::UserInstall);
}

}  // namespace
