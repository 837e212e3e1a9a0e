#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "repository/ReaderWriterLock.hpp"
#include "repository/internal/TargetRepository.hpp"
#include "repository/internal/TargetRepositoryDataProtectionProxy.hpp"
#include "repository/sandbox/SandboxModel.hpp"
#include "support/MemoryLayers.hpp"
#include "support/Models.hpp"
#include "support/QuietOptions.hpp"
#include "support/Watchdog.hpp"
#include "target/Processor.hpp"
#include "varnock/query/ElementQuery.hpp"

namespace varnock::repository::testing {
namespace {

using namespace std::chrono_literals;
using internal::TargetRepository;

// A flag one thread raises and others wait for.
class Signal {
public:
    void raise() {
        raised = true;
        raised.notify_all();
    }
    void wait() const { raised.wait(false); }

private:
    std::atomic<bool> raised{false};
};

// A layer that tells when an object is looked up in it to be read in place (the lookup of a
// create that copies a stored object), then answers as the layer it wraps.
class WatchedLayer : public datacontext::IDataContext {
public:
    WatchedLayer(std::shared_ptr<datacontext::IDataContext> inner, std::function<void()> onRead)
        : inner(std::move(inner)), onRead(std::move(onRead)) {}

    bool isReadOnly() const override { return inner->isReadOnly(); }
    void setDataSource(DataSource const& source) override { inner->setDataSource(source); }
    std::vector<target::Object> getObjects() const override { return inner->getObjects(); }
    void forEach(std::function<bool(target::Object const&)> const& visitor) const override {
        inner->forEach(visitor);
    }
    bool contains(target::Object const& object) const override { return inner->contains(object); }
    std::vector<utilities::any_of_base<internal::AddResult>> add(
        std::vector<target::Object> const& objects,
        internal::IMultiContextRepository const& repository, AddOptions options) override {
        return inner->add(objects, repository, options);
    }
    std::vector<internal::RemoveResult> remove(
        std::vector<target::Object> const& objects) override {
        return inner->remove(objects);
    }
    void restore(internal::IMultiContextRepository const& repository) override {
        inner->restore(repository);
    }
    void edit(std::function<void()> const& change) override { inner->edit(change); }
    void updateObjectReferences(target::Object const& oldObject,
                                target::Object const& newObject) override {
        inner->updateObjectReferences(oldObject, newObject);
    }
    bool isThreadSafe() const override { return inner->isThreadSafe(); }
    target::Object getTargetObject(ormel::meta::Class const& cls,
                                   std::u16string const& id) const override {
        return inner->getTargetObject(cls, id);
    }
    void withTargetObject(ormel::meta::Class const& cls, std::u16string const& id,
                          std::function<void(target::Object const&)> const& use) const override {
        onRead();
        inner->withTargetObject(cls, id, use);
    }
    IDataContext* getInnerContext() override { return inner->getInnerContext(); }
    std::shared_ptr<subscribe::ISubscription> subscribe(
        std::shared_ptr<subscribe::IListener> const& listener) override {
        return inner->subscribe(listener);
    }

private:
    std::shared_ptr<datacontext::IDataContext> inner;
    std::function<void()> onRead;
};

// Until a writer has claimed a lock and turns new readers away.
void waitForAWriter() {
    while (internal::ReaderWriterLock::waitingWriters() == 0) {
        std::this_thread::sleep_for(1ms);
    }
}

// What a query predicate does with the sandbox while its get holds the session layer shared.
struct SandboxUse {
    char const* what;
    std::function<void(TargetRepository&, ITargetRepository&)> use;
};

std::vector<SandboxUse> sandboxUses() {
    return {
        {"creates an object",
         [](TargetRepository& repository, ITargetRepository&) {
             repository.create(target::Processor::metaClass());
         }},
        {"reads through a protected repository",
         [](TargetRepository&, ITargetRepository& protectedRepository) {
             EXPECT_TRUE(protectedRepository.get(target::Processor::metaClass(), u"Stored"));
         }},
    };
}

// A create that copies a stored object (K) looks in the layers in data-source order; a writer
// waits for the session layer, which a get (T) holds shared while its predicate runs, and the
// predicate uses the sandbox once K has begun its lookup. K must not hold the sandbox then: it
// waits behind the writer for the session layer, the writer for T, T for its predicate.
TEST(SandboxLockOrderThreadsTest, APredicateUsesTheSandboxWhileACopyingCreateWaitsForItsLayer) {
    support::Watchdog const watchdog(60s, "sandbox use while a copying create waits for a layer");
    auto const scratch = support::newModel();
    for (SandboxUse const& round : sandboxUses()) {
        Signal lookupBegun;
        auto const session = support::newMemoryLayer();
        auto const repository = std::make_shared<TargetRepository>();
        for (auto source : {DataSource::ZorbelInstall, DataSource::UserInstall,
                            DataSource::TargetRepositoryLegacy}) {
            std::shared_ptr<datacontext::IDataContext> layer = support::newMemoryLayer();
            if (source == DataSource::ZorbelInstall) {
                layer = std::make_shared<WatchedLayer>(layer, [&] { lookupBegun.raise(); });
            }
            repository->addDataContext(source, layer);
        }
        repository->addDataContext(DataSource::Session, session);
        session->add({support::make<target::Processor>(scratch, u"Stored")}, *repository,
                     support::quietTo(DataSource::Session));
        internal::TargetRepositoryDataProtectionProxy protectedRepository(
            repository, internal::getSharedSandboxModel());

        Signal predicateRuns;
        std::thread writer([&] {
            predicateRuns.wait();
            session->edit([] {});
        });
        target::Processor copy;
        std::thread copier([&] {
            predicateRuns.wait();
            waitForAWriter();
            copy = target::Processor(repository->create(
                target::Processor::metaClass(),
                {std::vector<std::u16string>{u"Copy"}, std::vector<std::u16string>{u"Stored"}}));
        });

        std::atomic<bool> first{true};
        auto const found = repository->get(
            query::ElementQuery(target::Processor::metaClass(), [&](ormel::ModelElement const&) {
                if (first.exchange(false)) {
                    predicateRuns.raise();
                    lookupBegun.wait();
                    round.use(*repository, protectedRepository);
                }
                return true;
            }));
        writer.join();
        copier.join();
        EXPECT_EQ(found.size(), 1u) << round.what;
        ASSERT_TRUE(copy) << round.what;
        EXPECT_EQ(copy->getId(), u"Stored") << round.what;
    }
}

}  // namespace
}  // namespace varnock::repository::testing
