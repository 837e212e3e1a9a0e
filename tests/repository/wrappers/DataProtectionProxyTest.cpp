/*
 * Checks that a proxy around a repository hands out copies, so that a caller who changes what it
 * got cannot reach the objects in the layers. The fixture places the proxy over a repository made
 * by Process; tests fill or inspect the layers through that repository and compare its instances
 * with what the proxy returns. Removal, restore and export are judged by their effect on the
 * layers or on the written file. The last test swaps in a scripted repository to show which values
 * the proxy copies and which it passes on as they are.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Fixture.hpp"
#include "repository/internal/TargetRepositoryDataProtectionProxy.hpp"
#include "repository/sandbox/SandboxModel.hpp"
#include "support/TempFolder.hpp"
#include "support/TextFiles.hpp"
#include "varnock/query/ElementQuery.hpp"

namespace {

using namespace wrappers;
using varnock::repository::FileExportType;
using varnock::repository::IFileExport;
using varnock::repository::ITargetRepository;
using varnock::repository::internal::getSharedSandboxModel;
using varnock::repository::internal::TargetRepositoryDataProtectionProxy;
using varnock::repository::query::ElementQuery;
using Variants = std::vector<varnock::utilities::types::Variant>;

class DataProtectionProxyTest : public ::testing::Test {
protected:
    DataProtectionProxyTest()
        : repository(process.makeRepository()),
          proxy(std::make_shared<TargetRepositoryDataProtectionProxy>(repository,
                                                                      getSharedSandboxModel())) {}

    // The layer that holds this very instance, if any.
    bool inAnyLayer(target::Object const& object) const {
        for (auto const& [source, layer] : process.layer) {
            if (layer->contains(object)) {
                return true;
            }
        }
        return false;
    }

    // Goes past the proxy on purpose: the repository returns the layer's own instance, which the
    // tests need for comparing identity.
    target::Object stored(std::u16string const& id) const {
        return repository->get(target::Processor::metaClass(), id);
    }

    // The order of these members matters: the repository is made from process and the proxy from
    // the repository, and they are destroyed the other way round.
    Process process;
    std::shared_ptr<ConcurrentRepository> repository;
    std::shared_ptr<TargetRepositoryDataProtectionProxy> proxy;
};

TEST_F(DataProtectionProxyTest, EveryGetHandsOutCopiesThatLeaveTheLayersAlone) {
    repository->add({processor(*repository, u"Widget")}, quietTo(DataSource::UserInstall));
    auto const instance = stored(u"Acme->Widget");
    ASSERT_TRUE(instance);

    ElementQuery processors;
    processors.setQueryClass(target::Processor::metaClass());
    struct Case {
        char const* what;
        std::function<std::vector<target::Object>()> get;
    };
    auto const cls = target::Processor::metaClass();
    // The row by id asks in lower case while the check below expects Acme->Widget, so the lookup
    // must ignore case and the copy must keep the stored spelling. It puts its single object into
    // a vector so that all four rows share one loop body.
    for (auto const& c : {
             Case{"by class", [&] { return proxy->get(cls); }},
             Case{"by query", [&] { return proxy->get(processors); }},
             Case{"by id", [&] { return std::vector{proxy->get(cls, u"acme->widget")}; }},
             Case{"by values", [&] { return proxy->get(cls, Variants{}); }},
         }) {
        SCOPED_TRACE(c.what);
        auto const found = c.get();
        ASSERT_EQ(found.size(), 1u);
        ASSERT_TRUE(found[0]);
        // Unequal although the ids match, so this compares instances, not contents.
        EXPECT_NE(found[0], instance);
        EXPECT_FALSE(inAnyLayer(found[0]));
        EXPECT_EQ(found[0]->getId(), u"Acme->Widget");

        // The id contains the manufacturer, so a change that reached the layer would turn
        // Acme->Widget into Changed->Widget. The stored object must keep both its manufacturer and
        // its id.
        target::Processor(found[0])->setManufacturer(u"Changed");
        EXPECT_EQ(stored(u"Acme->Widget"), instance);
        EXPECT_EQ(target::Processor(instance)->getManufacturer(), u"Acme");
        EXPECT_FALSE(stored(u"Changed->Widget"));
    }
}

TEST_F(DataProtectionProxyTest, AnIdNoLayerHoldsGivesAnEmptyObject) {
    // The proxy has to pass an empty result on instead of trying to copy it.
    EXPECT_FALSE(proxy->get(target::Processor::metaClass(), u"Acme->Nothing"));
}

TEST_F(DataProtectionProxyTest, AddReturnsCopiesDistinctFromTheCallersAndTheLayersObjects) {
    auto const mine = processor(*proxy, u"Mine");
    // The returned object must be neither the caller's nor the stored one, though it carries the
    // id of the stored one.
    auto const added = proxy->add({mine}, quietTo(DataSource::Session));
    ASSERT_EQ(added.size(), 1u);
    auto const instance = stored(u"Acme->Mine");
    ASSERT_TRUE(instance);
    EXPECT_TRUE(process.layer[DataSource::Session]->contains(instance));
    EXPECT_NE(added[0], target::Object(mine));
    EXPECT_NE(added[0], instance);
    EXPECT_FALSE(inAnyLayer(added[0]));
    EXPECT_EQ(added[0]->getId(), u"Acme->Mine");
}

TEST_F(DataProtectionProxyTest, RemoveWithCopiesRemovesTheStoredObjects) {
    repository->add({processor(*repository, u"A"), processor(*repository, u"B")},
                    quietTo(DataSource::Session));
    auto copies = proxy->get(target::Processor::metaClass());
    ASSERT_EQ(copies.size(), 2u);
    // The copies are not the stored instances, so the removal cannot rest on identity; both
    // originals must still be gone afterwards.
    proxy->remove(copies, quietRemove());
    EXPECT_FALSE(stored(u"Acme->A"));
    EXPECT_FALSE(stored(u"Acme->B"));
}

TEST_F(DataProtectionProxyTest, RestoreIsForwarded) {
    repository->add({processor(*repository, u"A")}, quietTo(DataSource::Session));
    proxy->restore(DataSource::Session);
    EXPECT_EQ(process.size(DataSource::Session), 0u);
    // The layer is filled again, or the second restore would be checked against a layer that is
    // already empty.
    repository->add({processor(*repository, u"B")}, quietTo(DataSource::Session));
    proxy->restore();
    EXPECT_EQ(process.size(DataSource::Session), 0u);
}

// A job may outlive the repository and the proxy that handed it out (the host keeps export
// objects apart from repository objects): it keeps the repository it looks objects up in alive.
TEST_F(DataProtectionProxyTest, AnExportJobOutlivesTheRepositoryAndTheProxyThatMadeIt) {
    auto const shipped = processor(*repository, u"Shipped");
    // The job is expected to skip this processor and write out the other one, so the text shows
    // whether it could still look objects up.
    process.ship({shipped});
    support::TempFolder folder{"proxy-export"};
    // A weak pointer watches the repository without keeping it alive itself.
    std::weak_ptr<ConcurrentRepository> const watched = repository;

    std::vector<std::unique_ptr<IFileExport>> jobs;
    jobs.push_back(repository->getFileExport(FileExportType::Zorbel));
    jobs.push_back(proxy->getFileExport(FileExportType::Zorbel));
    auto const exported = processor(*proxy, u"Exported");
    // With both fixture pointers gone, the jobs are what is left to keep the repository alive.
    proxy.reset();
    repository.reset();
    EXPECT_FALSE(watched.expired());

    for (std::size_t i = 0; i < jobs.size(); ++i) {
        // Each job gets a file of its own, job0.zbl and job1.zbl, so neither meets the output of
        // the other.
        auto const file = folder.file("job" + std::to_string(i) + ".zbl");
        jobs[i]->setPath(file);
        jobs[i]->run({shipped, exported});
        auto const text = support::readText(file);
        EXPECT_NE(text.find("% Export skipped for 'target.Processor' 'Acme->Shipped'"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("target.add(processor, varargin{:})"), std::string::npos) << text;
    }
    // Dropping the jobs must free the repository; a cycle of shared pointers would keep it alive
    // here.
    jobs.clear();
    EXPECT_TRUE(watched.expired());
}

// Hands out what the test gives it, to see what the proxy makes of it.
class ScriptedRepository : public ITargetRepository {
public:
    target::Data create(ormel::meta::Class const&) override { return created; }
    target::Data create(ormel::meta::Class const&, Variants const&) override { return created; }
    std::vector<target::Object> add(std::vector<target::Object> const&, AddOptions) override {
        return objects;
    }
    std::vector<target::Object> get(ormel::meta::Class) const override { return objects; }
    std::vector<target::Object> get(ElementQuery) const override { return objects; }
    target::Object get(ormel::meta::Class, std::u16string) const override { return {}; }
    std::vector<target::Object> get(ormel::meta::Class, Variants const&) const override {
        return objects;
    }
    void remove(std::vector<target::Object>&, RemoveOptions const&) override {}
    void remove(std::vector<varnock::foundation::utils::Uuid>&, RemoveOptions const&) override {}
    void restore() override {}
    void restore(DataSource) override {}
    std::unique_ptr<IFileExport> getFileExport(FileExportType type) override {
        lastExportType = type;
        // Moves the job out, so a second call returns null unless the test sets a new one.
        return std::move(job);
    }

    target::Data created;
    std::vector<target::Object> objects;
    std::unique_ptr<IFileExport> job;
    FileExportType lastExportType{};
};

// Does nothing when run; the test is interested in its address alone.
class NullJob : public IFileExport {
public:
    bool getOverwriteOutput() const override { return false; }
    void setOverwriteOutput(bool) override {}
    std::u16string getPath() const override { return {}; }
    void setPath(std::u16string const&) override {}
    void run(std::vector<target::Object> const&) override {}
};

TEST(DataProtectionProxyOverAnyRepositoryTest, CreateAndExportPassThroughAndEmptyEntriesStay) {
    auto const inner = std::make_shared<ScriptedRepository>();
    auto const sandbox = getSharedSandboxModel();
    TargetRepositoryDataProtectionProxy proxy(inner, sandbox);

    inner->created = sandbox->create(target::Processor::metaClass());
    // Unlike the objects from get, created data must come back as the very same data, not as a
    // copy.
    EXPECT_EQ(proxy.create(target::Processor::metaClass()), inner->created);
    EXPECT_EQ(proxy.create(target::Processor::metaClass(), Variants{}), inner->created);

    auto const one = target::Object(sandbox->create(target::Processor::metaClass()));
    // Empty entries on both sides of a real one show that the proxy neither drops nor moves them:
    // three go in, and three come out with the copy still at index 1.
    inner->objects = {target::Object(), one, target::Object()};
    auto const copies = proxy.get(target::Processor::metaClass());
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_FALSE(copies[0]);
    EXPECT_TRUE(copies[1]);
    EXPECT_NE(copies[1], one);
    EXPECT_FALSE(copies[2]);
    EXPECT_FALSE(proxy.get(target::Processor::metaClass(), u"x"));

    auto job = std::make_unique<NullJob>();
    // The address is noted before the moves, since job is null afterwards. Equality then shows
    // that the proxy returns this job itself and puts no wrapper around it.
    auto const* const expected = job.get();
    inner->job = std::move(job);
    EXPECT_EQ(proxy.getFileExport(FileExportType::Zorbel).get(), expected);
    EXPECT_EQ(inner->lastExportType, FileExportType::Zorbel);
}

}  // namespace
