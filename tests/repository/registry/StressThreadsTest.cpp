#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <latch>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "RegistrySupport.hpp"
#include "bq/i18n/String.hpp"
#include "repository/internal/ConcurrentRepository.hpp"
#include "repository/internal/DataContextRegistry.hpp"
#include "support/Watchdog.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/Processor.hpp"
#include "target/testing/NestedObjectsPlugin.hpp"
#include "target/testing/TestingModel.hpp"
#include "varnock/errors/IException.hpp"
#include "varnock/foundation/utils/Uuid.hpp"
#include "varnock/plugins/creation/service/CreationPluginRegistration.hpp"
#include "varnock/query/ElementQuery.hpp"
#include "varnock/repository/createTargetRepository.hpp"
#include "varnock/repository/subscribe/ISubscription.hpp"
#include "varnock/repository/subscribeToGlobalChanges.hpp"
#include "varnock/values/Variant.hpp"

namespace {

using namespace registry;
using varnock::foundation::utils::Uuid;
using varnock::repository::ConcurrentRepository;
using varnock::repository::createTargetRepository;
using varnock::repository::ITargetRepository;
using varnock::repository::subscribeToGlobalChanges;
using varnock::repository::internal::IMultiContextRepository;
using varnock::repository::query::ElementQuery;
using varnock::utilities::types::Variant;

constexpr int threadCount = 16;
// Long enough for every kind of call to meet every other many times; bounded in count too, so
// that the sanitizer builds end in about the same time.
constexpr auto runFor = std::chrono::seconds(3);
constexpr int callsPerThread = 1500;

std::u16string text(std::string const& narrow) {
    return bq::i18n::to_ustring(narrow);
}

std::u16string idOf(std::u16string const& name) {
    return u"Acme->" + name;
}

std::u16string implementationOf(std::u16string const& name) {
    return name + u" C";
}

constexpr int wordSize = 24;

// The processors of the repository whose names start with prefix, by name, with their layers.
std::map<std::u16string, DataSource> processorsNamed(ConcurrentRepository const& repository,
                                                     std::u16string const& prefix) {
    return repository.whileShared([&](IMultiContextRepository const& inner) {
        std::map<std::u16string, DataSource> found;
        for (auto const& object : inner.get(target::Processor::metaClass())) {
            auto const name = object->getName();
            if (name.starts_with(prefix) &&
                !found.emplace(name, inner.getDataSource(object)).second) {
                found[name] = DataSource{};  // in two layers at once
            }
        }
        return found;
    });
}

// One thread's part: it adds, promotes and removes only processors of its own names, so it knows
// where each of them must be whatever the others do; everything else it does (gets, copies,
// restores of the file-backed layers, subscriptions) must not change that.
class Worker {
public:
    explicit Worker(int index)
        : index(index),
          random(static_cast<unsigned>(index) * 7919U + 1U),
          repository(createTargetRepository(index % 4 == 3)),
          plain(std::dynamic_pointer_cast<ConcurrentRepository>(repository)) {}

    void run(std::chrono::steady_clock::time_point end) {
        for (int call = 0; call < callsPerThread && std::chrono::steady_clock::now() < end;
             ++call) {
            try {
                step();
            } catch (varnock::repository::IException const& e) {
                fail("raised " + e.GetBaseMsgIDObj().messageName());
            } catch (std::exception const& e) {
                fail(std::string("raised ") + e.what());
            }
        }
        subscription.reset();
    }

    std::map<std::u16string, DataSource> expected;
    std::vector<std::string> failures;
    std::u16string prefix() const { return u"T" + text(std::to_string(index)) + u"-"; }

private:
    void step() {
        // Changes take the repositories' lock alone and reads share it, so reads are the most.
        int const dice = pick(100);
        if (dice < 22) {
            // Mostly into the memory layers: each change of the user layer writes its file.
            int const layer = pick(10);
            add(expected.empty() || pick(10) < 6 ? newName() : someName(),
                layer < 2 ? DataSource::UserInstall
                          : (layer < 7 ? DataSource::Session : DataSource::TargetRepositoryLegacy));
        } else if (dice < 28) {
            promote();
        } else if (dice < 48) {
            getById();
        } else if (dice < 56) {
            getByQuery();
        } else if (dice < 64) {
            remove();
        } else if (dice < 74) {
            copy();
        } else if (dice < 80) {
            createInSandbox();
        } else if (dice < 88) {
            toggleSubscription();
        } else if (dice < 89) {
            repository->restore(pick(2) == 0 ? DataSource::UserInstall : DataSource::ZorbelInstall);
        } else {
            getByClass();
        }
    }

    void add(std::u16string const& name, DataSource layer) {
        int const heardBefore = heard.load();
        auto const added = repository->add({processor(name)}, quietTo(layer));
        // An equal object already held in this or a lower layer is a reference; one held in a
        // higher layer is promoted to this one.
        auto const previous = expected.find(name);
        bool const adds = previous == expected.end() || layer < previous->second;
        // The language implementation comes along or not, by its own layer.
        auto const processors = std::count_if(added.begin(), added.end(), [](auto const& object) {
            return object->getMetaClass() == target::Processor::metaClass();
        });
        if (processors != (adds ? 1 : 0)) {
            fail("add returned " + std::to_string(processors) + " processors");
        }
        if (adds) {
            expected[name] = layer;
            if (subscription && heard == heardBefore) {
                fail("a global subscriber was not told of an add");
            }
        }
    }

    void promote() {
        for (auto const& [name, layer] : expected) {
            if (layer != DataSource::UserInstall) {
                add(name,
                    layer == DataSource::Session ? DataSource::UserInstall : DataSource::Session);
                return;
            }
        }
    }

    void getById() {
        auto const name = pick(4) == 0 || expected.empty() ? newName() : someName();
        auto const where = expected.find(name);
        if (plain) {
            auto const layer = plain->whileShared([&](IMultiContextRepository const& inner) {
                auto const found = inner.get(target::Processor::metaClass(), idOf(name));
                return found ? inner.getDataSource(found) : DataSource{};
            });
            if (layer != (where == expected.end() ? DataSource{} : where->second)) {
                fail("found in the wrong layer");
            }
        } else if (static_cast<bool>(repository->get(target::Processor::metaClass(), idOf(name))) !=
                   (where != expected.end())) {
            fail("found what is not there, or not what is");
        }
    }

    void getByQuery() {
        auto const mine = prefix();
        auto const found = repository->get(
            ElementQuery(target::Processor::metaClass(),
                         varnock::repository::query::Query<ormel::ModelElement>(
                             [&mine](ormel::ModelElement const& element) {
                                 return target::Object(element)->getName().starts_with(mine);
                             })));
        if (found.size() != expected.size()) {
            fail("a query found " + std::to_string(found.size()) + " of " +
                 std::to_string(expected.size()));
        }
    }

    void getByClass() {
        std::size_t mine = 0;
        for (auto const& object : repository->get(target::Processor::metaClass())) {
            mine += object->getName().starts_with(prefix()) ? 1 : 0;
        }
        if (mine != expected.size()) {
            fail("a get by class found " + std::to_string(mine) + " of " +
                 std::to_string(expected.size()));
        }
    }

    void remove() {
        if (expected.empty()) {
            return;
        }
        auto const name = someName();
        std::vector<Uuid> ids{Uuid(target::Processor::metaClass(), idOf(name))};
        repository->remove(ids, quietRemove());
        expected.erase(name);
    }

    void copy() {
        if (expected.empty()) {
            return;
        }
        auto const name = someName();
        auto const copyOf = [this](ormel::meta::Class const& cls, std::u16string const& id) {
            return repository->create(
                cls, {std::vector<std::u16string>{u"Copy"}, std::vector<std::u16string>{id}});
        };
        target::Processor const made(copyOf(target::Processor::metaClass(), idOf(name)));
        auto const implementations = made->getLanguageImplementations();
        if (made->getName() != name || made->getManufacturer() != u"Acme" ||
            implementations.size() != 1 || implementations[0]->getWordSize() != wordSize) {
            fail("an incomplete copy");
        }
        // The implementations of removed processors stay, so this one is there too.
        target::LanguageImplementation const nested(
            copyOf(target::LanguageImplementation::metaClass(), implementationOf(name)));
        if (nested->getDataTypes()->getLong()->getSize() != wordSize * 2) {
            fail("an incomplete copy of nested objects");
        }
    }

    // Creates that fill the sandbox with nested objects of their own: a plug-in's, and the deep
    // copy of composite children (replacing the initialiser's child).
    void createInSandbox() {
        using target::testing::DefaultChildren;
        using target::testing::Holder;
        target::Object const holder(repository->create(
            Holder::metaClass(),
            {std::vector<std::u16string>{u"Nested"}, std::vector<std::u16string>{u"yes"}}));
        auto const items =
            holder->getReferences(Holder::metaClass()->getProperty(u"Items")).getItems();
        auto const nameOf = [](ormel::ModelElement const& element) {
            return target::Object(element)->getName();
        };
        if (items.size() != 2 || !nameOf(items[0]).starts_with(u"Holder Processor") ||
            !nameOf(items[1]).starts_with(u"Holder Processor") ||
            nameOf(items[0]) == nameOf(items[1])) {
            fail("a plug-in's objects are missing or misnamed");
        }
        auto const children = DefaultChildren::metaClass()->getProperty(u"Children");
        if (!withChildren) {
            withChildren = target::Object(repository->create(DefaultChildren::metaClass()));
            for (int i = 0; i < 9; ++i) {
                withChildren->getReferences(children).add(
                    repository->create(target::testing::Detail::metaClass()));
            }
        }
        target::Object const copied(repository->create(
            DefaultChildren::metaClass(), {std::vector<std::u16string>{u"Copy"},
                                           std::vector<ormel::ModelElement>{withChildren}}));
        if (copied->getReferences(children).size() != 10) {
            fail("an incomplete copy of composite children");
        }
    }

    void toggleSubscription() {
        if (subscription) {
            subscription.reset();
        } else {
            subscription = subscribeToGlobalChanges([this] { ++heard; });
        }
    }

    // A processor with a language implementation of its own, which holds nested objects.
    target::Processor processor(std::u16string const& name) {
        target::Processor made(repository->create(target::Processor::metaClass()));
        made->setManufacturer(u"Acme");
        made->setName(name);
        target::LanguageImplementation implementation(
            repository->create(target::LanguageImplementation::metaClass()));
        implementation->setName(implementationOf(name));
        implementation->setWordSize(wordSize);
        implementation->getDataTypes()->getLong()->setSize(wordSize * 2);
        made->getLanguageImplementationsMutable().append(implementation);
        return made;
    }

    std::u16string newName() { return prefix() + text(std::to_string(next++)); }

    std::u16string someName() {
        auto it = expected.begin();
        std::advance(it, pick(static_cast<int>(expected.size())));
        return it->first;
    }

    int pick(int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); }

    void fail(std::string what) {
        if (failures.size() < 10) {
            failures.push_back(std::move(what));
        }
    }

    int index;
    std::minstd_rand random;
    std::shared_ptr<ITargetRepository> repository;
    std::shared_ptr<ConcurrentRepository> plain;
    std::shared_ptr<varnock::repository::subscribe::ISubscription> subscription;
    target::Object withChildren;
    // Global listeners run on the thread that made the change, whichever thread subscribed.
    std::atomic<int> heard{0};
    int next = 0;
};

// What a layer's file holds, read by a reader of its own, against what the registry's layer holds.
void expectFilesHoldTheirLayers(ConcurrentRepository const& repository) {
    using varnock::repository::datacontext::ConcurrentDataContext;
    using varnock::repository::datacontext::XmlDataContext;
    auto const& locations = Locations::get();
    varnock::repository::internal::TargetRepository reader;
    for (auto const& [source, file] :
         {std::pair{DataSource::ZorbelInstall, locations.installFile()},
          std::pair{DataSource::UserInstall, locations.userFile()}}) {
        auto const layer = std::make_shared<ConcurrentDataContext<XmlDataContext>>(
            varnock::repository::internal::makeXmlDataContext(support::newFrozenModel(),
                                                              file.u16string()));
        reader.addDataContext(source, layer);
        layer->restore(reader);
    }
    auto const byLayer = [](IMultiContextRepository const& from) {
        std::map<DataSource, std::map<std::u16string, target::Object>> held;
        for (auto const& object : from.get(target::Object::metaClass())) {
            held[from.getDataSource(object)].emplace(object->getId(), object);
        }
        return held;
    };
    auto const inFiles = byLayer(reader);
    auto const inRegistry = repository.whileShared(
        [&](IMultiContextRepository const& inner) { return byLayer(inner); });
    for (auto const source : {DataSource::ZorbelInstall, DataSource::UserInstall}) {
        SCOPED_TRACE(static_cast<int>(source));
        auto const file = inFiles.find(source);
        auto const layer = inRegistry.find(source);
        ASSERT_NE(layer, inRegistry.end());
        ASSERT_NE(file, inFiles.end());
        ASSERT_EQ(file->second.size(), layer->second.size());
        for (auto const& [id, object] : layer->second) {
            auto const read = file->second.find(id);
            ASSERT_NE(read, file->second.end()) << bq::i18n::to_string(id);
            EXPECT_TRUE(object->equalTo(read->second)) << bq::i18n::to_string(id);
        }
    }
}

// Sixteen threads call every operation of repositories of the one process at once, for a few
// seconds. Afterwards each thread's processors are exactly where its own adds, promotions and
// removes put them, nothing else of theirs is held, and each file-backed layer's file reads back
// as what that layer holds. The sanitizer builds check that no call meets another unguarded.
TEST(RegistryStressThreadsTest, MixedCallsOfSixteenThreadsLeaveExactlyWhatTheyAddedAndKept) {
    support::Watchdog const watchdog(std::chrono::seconds(300), "sixteen threads of mixed calls");
    writeDataFiles({u"Shipped"}, {u"Registered"});
    using varnock::plugins::creation::service::CreationPluginRegistration;
    CreationPluginRegistration const plugin(
        target::testing::Holder::metaClass(), u"Nested", [](auto const&...) {
            return std::make_shared<target::testing::NestedObjectsPlugin>(
                target::Processor::metaClass(), 3);
        });
    auto const checking =
        std::dynamic_pointer_cast<ConcurrentRepository>(createTargetRepository(false));
    ASSERT_NE(checking, nullptr);
    // ICU makes its normalisers on first use, in code that ThreadSanitizer does not see.
    bq::i18n::fold_key(u"warm-up");

    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 0; i < threadCount; ++i) {
        workers.push_back(std::make_unique<Worker>(i));
    }
    auto const end = std::chrono::steady_clock::now() + runFor;
    std::latch start(threadCount);
    std::vector<std::thread> threads;
    for (auto& worker : workers) {
        threads.emplace_back([&start, &worker, end] {
            start.arrive_and_wait();
            worker->run(end);
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }

    for (auto const& worker : workers) {
        SCOPED_TRACE(bq::i18n::to_string(worker->prefix()));
        EXPECT_EQ(worker->failures, std::vector<std::string>{});
        EXPECT_EQ(processorsNamed(*checking, worker->prefix()), worker->expected);
    }
    expectFilesHoldTheirLayers(*checking);
}

}  // namespace
