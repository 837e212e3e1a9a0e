#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "LoadedRegistry.hpp"
#include "bq/i18n/String.hpp"
#include "repository/datacontext/ConcurrentDataContext.hpp"
#include "repository/datacontext/IDataContext.hpp"
#include "repository/datacontext/MemoryDataContext.hpp"
#include "repository/datacontext/ReadOnlyDataContext.hpp"
#include "repository/datacontext/XmlDataContext.hpp"
#include "repository/internal/DataContextRegistry.hpp"
#include "repository/internal/TargetRepositoryDataProtectionProxy.hpp"
#include "target/Alias.hpp"
#include "target/BuildMethod.hpp"
#include "target/Processor.hpp"

namespace {

using namespace registry;
using varnock::repository::ConcurrentRepository;
using varnock::repository::createTargetRepository;
using varnock::repository::ITargetRepository;
using varnock::repository::datacontext::ConcurrentDataContext;
using varnock::repository::datacontext::IDataContext;
using varnock::repository::datacontext::MemoryDataContext;
using varnock::repository::datacontext::ReadOnlyDataContext;
using varnock::repository::datacontext::XmlDataContext;
using varnock::repository::internal::DataContextRegistry;
using varnock::repository::internal::TargetRepositoryDataProtectionProxy;

std::vector<std::u16string> idsOf(std::vector<target::Object> const& objects) {
    std::vector<std::u16string> ids;
    for (auto const& object : objects) {
        ids.push_back(object->getId());
    }
    return ids;
}

bool sameElement(target::Object const& a, target::Object const& b) {
    return ormel::ModelElement(a) == ormel::ModelElement(b);
}

using RegistryFirstUseTest = LoadedRegistry;

TEST_F(RegistryFirstUseTest, BuildsTheFourLayersInDataSourceOrderWithTheirWrappers) {
    createTargetRepository(false);
    auto const& contexts = DataContextRegistry::getInstance().getDataContexts();

    struct Layer {
        DataSource source;
        bool readOnly;
        std::function<bool(IDataContext*)> isBuiltAs;
    };
    std::vector<Layer> const expected = {
        {DataSource::ZorbelInstall, true,
         [](IDataContext* c) {
             return dynamic_cast<ReadOnlyDataContext<ConcurrentDataContext<XmlDataContext>>*>(c) !=
                    nullptr;
         }},
        {DataSource::UserInstall, false,
         [](IDataContext* c) {
             return dynamic_cast<ConcurrentDataContext<XmlDataContext>*>(c) != nullptr;
         }},
        {DataSource::Session, false,
         [](IDataContext* c) {
             return dynamic_cast<ConcurrentDataContext<MemoryDataContext>*>(c) != nullptr;
         }},
        {DataSource::TargetRepositoryLegacy, false,
         [](IDataContext* c) {
             return dynamic_cast<ConcurrentDataContext<MemoryDataContext>*>(c) != nullptr;
         }},
    };
    ASSERT_EQ(contexts.size(), expected.size());
    std::set<IDataContext*> models;
    auto entry = contexts.begin();
    for (auto const& layer : expected) {
        SCOPED_TRACE(static_cast<int>(layer.source));
        ASSERT_EQ(entry->first, layer.source);
        EXPECT_TRUE(layer.isBuiltAs(entry->second.get()));
        EXPECT_EQ(entry->second->isReadOnly(), layer.readOnly);
        EXPECT_TRUE(entry->second->isThreadSafe());
        models.insert(entry->second->getInnerContext());
        ++entry;
    }
    // Every layer over a model of its own.
    EXPECT_EQ(models.size(), expected.size());
}

TEST_F(RegistryFirstUseTest, LoadsBothFilesWithTheUserFileReferringIntoTheInstallationLayer) {
    auto const repository = plain();
    auto const& contexts = DataContextRegistry::getInstance().getDataContexts();

    EXPECT_EQ(idsOf(contexts.at(DataSource::ZorbelInstall)->getObjects()),
              (std::vector<std::u16string>{u"P0", u"P1"}));
    auto const p0 = repository->get(target::Processor::metaClass(), u"P0");
    auto const p1 = repository->get(target::Processor::metaClass(), u"P1");
    auto const u1 = repository->get(target::Processor::metaClass(), u"U1");
    target::BuildMethod const method(repository->get(target::BuildMethod::metaClass(), u"make"));
    ASSERT_TRUE(p0 && p1 && u1 && method);
    EXPECT_EQ(repository->getDataSource(p0), DataSource::ZorbelInstall);
    EXPECT_EQ(repository->getDataSource(u1), DataSource::UserInstall);
    EXPECT_EQ(repository->getDataSource(method), DataSource::UserInstall);

    // The installation layer was loaded first, so the user file's references resolved to the
    // instances it holds rather than to nothing or to copies.
    auto const hardware = method->getSupportedHardware().toVector();
    ASSERT_EQ(hardware.size(), 3u);
    EXPECT_TRUE(sameElement(target::Object(hardware[0]), p0));
    EXPECT_TRUE(sameElement(target::Object(hardware[1]), p1));
    EXPECT_TRUE(sameElement(target::Object(hardware[2]), u1));
}

TEST_F(RegistryFirstUseTest, TheSessionHoldsTheHostComputerAndTheLegacyLayerStartsEmpty) {
    auto const repository = plain();
    auto const& contexts = DataContextRegistry::getInstance().getDataContexts();

    auto const host = repository->get(target::Processor::metaClass(), u"ZORBELHost");
    ASSERT_TRUE(host);
    EXPECT_EQ(host->getName(), u"ZORBEL Host Computer");
    EXPECT_EQ(repository->getDataSource(host), DataSource::Session);
    EXPECT_TRUE(contexts.at(DataSource::TargetRepositoryLegacy)->getObjects().empty());

    // Only the session layer has the initialiser: a restore brings the host computer back there
    // and leaves the legacy layer empty.
    repository->restore(DataSource::Session);
    repository->restore(DataSource::TargetRepositoryLegacy);
    auto const again = repository->get(target::Processor::metaClass(), u"ZORBELHost");
    ASSERT_TRUE(again);
    EXPECT_EQ(repository->getDataSource(again), DataSource::Session);
    EXPECT_TRUE(contexts.at(DataSource::TargetRepositoryLegacy)->getObjects().empty());
}

TEST_F(RegistryFirstUseTest, RepositoriesShareTheLayersAndTheOneLock) {
    auto const first = plain();
    auto const second = plain();
    ASSERT_NE(first, second);
    auto const* firstLocking = dynamic_cast<ConcurrentRepository*>(first.get());
    auto const* secondLocking = dynamic_cast<ConcurrentRepository*>(second.get());
    ASSERT_TRUE(firstLocking && secondLocking);
    EXPECT_EQ(firstLocking->getDataProtectionProvider(),
              secondLocking->getDataProtectionProvider());

    auto const added = first->add({processor(u"Shared-1")}, quietTo(DataSource::Session));
    ASSERT_EQ(added.size(), 1u);
    auto const seen = second->get(target::Processor::metaClass(), u"shared-1");
    ASSERT_TRUE(seen);
    EXPECT_EQ(second->getDataSource(seen), DataSource::Session);
    EXPECT_TRUE(sameElement(seen, first->get(target::Processor::metaClass(), u"Shared-1")));

    std::vector<target::Object> gone{seen};
    second->remove(gone, quietRemove());
    EXPECT_FALSE(first->get(target::Processor::metaClass(), u"Shared-1"));
}

TEST_F(RegistryFirstUseTest, AProtectedRepositoryHandsOutSandboxCopies) {
    auto const guarded = createTargetRepository(true);
    auto const repository = plain();
    ASSERT_NE(dynamic_cast<TargetRepositoryDataProtectionProxy*>(guarded.get()), nullptr);
    ASSERT_NE(dynamic_cast<ConcurrentRepository*>(repository.get()), nullptr);

    auto const stored = repository->get(target::Processor::metaClass(), u"P0");
    auto const copy = guarded->get(target::Processor::metaClass(), u"P0");
    ASSERT_TRUE(stored && copy);
    EXPECT_FALSE(sameElement(copy, stored));
    EXPECT_TRUE(copy->equalTo(stored));
    EXPECT_EQ(repository->getDataSource(stored), DataSource::ZorbelInstall);
    EXPECT_THROW(repository->getDataSource(copy), std::logic_error);
    for (auto const& object : guarded->get(target::Processor::metaClass())) {
        EXPECT_THROW(repository->getDataSource(object), std::logic_error)
            << "a stored object was handed out: " << bq::i18n::to_string(object->getId());
    }

    // Changing a copy changes nothing stored.
    copy->setName(u"Renamed");
    EXPECT_TRUE(guarded->get(target::Processor::metaClass(), u"P0"));
    EXPECT_FALSE(guarded->get(target::Processor::metaClass(), u"Renamed"));

    // What add returns are copies too; the layer holds its own instance; a remove with a copy
    // removes the stored object.
    auto const mine = processor(u"Guarded-1");
    auto const added = guarded->add({mine}, quietTo(DataSource::Session));
    ASSERT_EQ(added.size(), 1u);
    auto const inLayer = repository->get(target::Processor::metaClass(), u"Guarded-1");
    ASSERT_TRUE(inLayer);
    EXPECT_FALSE(sameElement(added[0], inLayer));
    EXPECT_FALSE(sameElement(added[0], mine));
    EXPECT_THROW(repository->getDataSource(added[0]), std::logic_error);
    std::vector<target::Object> gone{added[0]};
    guarded->remove(gone, quietRemove());
    EXPECT_FALSE(repository->get(target::Processor::metaClass(), u"Guarded-1"));
}

TEST_F(RegistryFirstUseTest, ChangesOfTheUserLayerAreWrittenToTheRegistrationsFile) {
    auto const repository = plain();
    auto const file = Locations::get().userFile();

    repository->add({processor(u"Saved-1")}, quietTo(DataSource::UserInstall));
    auto text = readText(file);
    EXPECT_NE(text.find("Saved-1"), std::string::npos);
    EXPECT_NE(text.find("\"make\""), std::string::npos);

    std::vector<target::Object> gone{repository->get(target::Processor::metaClass(), u"Saved-1")};
    repository->remove(gone, quietRemove());
    text = readText(file);
    EXPECT_EQ(text.find("Saved-1"), std::string::npos);
    EXPECT_NE(text.find("\"make\""), std::string::npos);
}

}  // namespace
