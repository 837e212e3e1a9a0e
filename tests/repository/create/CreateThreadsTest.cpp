/*
 * Runs `create` on one repository from several threads at once and checks that each call returns a
 * complete object of its own. Two of the tests release six workers together through a barrier;
 * each worker writes to its own slot of a vector sized beforehand, and the main thread judges the
 * slots after joining. The other test lets one thread empty and refill the Session layer while the
 * main thread keeps copying from it. Layers, template objects and plug-in registrations are set up
 * before the first worker starts, so the threads share them without a lock in the test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "RepositoryFixture.hpp"
#include "bq/i18n/String.hpp"
#include "support/Models.hpp"
#include "support/Watchdog.hpp"
#include "target/LanguageImplementation.hpp"
#include "target/Processor.hpp"
#include "target/testing/NestedObjectsPlugin.hpp"
#include "target/testing/TestingModel.hpp"
#include "varnock/errors/IException.hpp"
#include "varnock/plugins/creation/service/CreationPluginRegistration.hpp"

namespace {

using namespace fixture;
using target::testing::AllTypes;
using target::testing::DefaultChildren;
using target::testing::Detail;
using target::testing::Holder;
using target::testing::NestedObjectsPlugin;
using target::testing::Note;
using target::testing::NoteHolder;
using varnock::plugins::creation::service::CreationPluginRegistration;

// Callers of create hold no repository lock: first calls race to make the plug-in service, and
// every call writes into the one process-wide sandbox while others read the layers.
TEST(CreateThreadsTest, ConcurrentCreatesFromNameValueArgumentsEachGetTheirOwnObject) {
    // Declared first and so destroyed last: the time limit also covers the joins and the teardown
    // of the layers.
    support::Watchdog const watchdog(std::chrono::seconds(120), "concurrent creates");
    FourLayers layers;
    TargetRepository& repository = *layers.repository;
    // The workers ask for this object as `original`, so finding it also depends on a lookup that
    // ignores letter case.
    target::Object const original(repository.create(AllTypes::metaClass()));
    original->setName(u"Original");
    original->setSingle(AllTypes::metaClass()->getProperty(u"I32"), 42);
    layers.put(DataSource::UserInstall, original);

    // ICU makes its normalisers once, on first use, in code that ThreadSanitizer does not see;
    // the argument dispatcher's name matching is their first use here.
    bq::i18n::fold_key(u"warm-up");

    constexpr int threads = 6;
    constexpr int rounds = 25;
    // Counts the workers alone. The main thread does not arrive, and a count above the number of
    // workers would leave them all waiting.
    std::barrier start(threads);
    // One inner vector per worker, all made before the threads start. Worker t appends to
    // `made[t]` and the outer vector is not resized, so no mutex is needed.
    std::vector<std::vector<target::Data>> made(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // `t` is captured by value because the loop goes on changing it while the worker runs; the
        // locals captured by reference outlive the workers, which are joined below.
        workers.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int r = 0; r < rounds; ++r) {
                // Thread 2 in round 3 asks for the name `Tcd`. With 25 rounds the modulo never
                // wraps, so no two calls ask for the same name.
                std::u16string const name = u"T" + std::u16string(1, char16_t(u'a' + t)) +
                                            std::u16string(1, char16_t(u'a' + r % 26));
                // The list alternates names and values: `Copy` names the source, while `Name` and
                // `I32s` replace what was copied. The pair {t, r} marks the result with the call
                // that asked for it.
                made[t].push_back(repository.create(
                    AllTypes::metaClass(), {text(u"Copy"), text(u"original"), text(u"Name"),
                                            text(name), text(u"I32s"), std::vector<int>{t, r}}));
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }

    auto const property = [](std::u16string const& name) {
        return AllTypes::metaClass()->getProperty(name);
    };
    for (int t = 0; t < threads; ++t) {
        // Fatal for the test, since the loop below indexes `made[t]` up to `rounds`.
        ASSERT_EQ(made[t].size(), static_cast<std::size_t>(rounds));
        for (int r = 0; r < rounds; ++r) {
            target::Object const object(made[t][r]);
            // Compares just the `T` and the thread's letter; the round is pinned down by `I32s`
            // below.
            EXPECT_EQ(object->getName().substr(0, 2), u"T" + std::u16string(1, char16_t(u'a' + t)));
            // No argument sets `I32`, so 42 can come from the copied original alone.
            EXPECT_EQ(*object->peek<int>(property(u"I32")), 42);
            EXPECT_EQ(object->getSequence<int>(property(u"I32s")).getItems(),
                      (std::vector<int>{t, r}));
            // A created object stays in the sandbox until someone stores it; finding it in a layer
            // would mean that `create` had changed the layer.
            EXPECT_FALSE(layers.inAnyLayer(object));
        }
    }
}

// A copy reads the stored object and what it refers to while the layer holding them is emptied
// and refilled. Every create copies the whole object or finds none, and no copy reads what the
// change destroys (ThreadSanitizer reports it when one does; otherwise the copy may refer to a
// destroyed element).
TEST(CreateThreadsTest, ACopyNeverOverlapsAChangeOfTheLayerItCopiesFrom) {
    support::Watchdog const watchdog(std::chrono::seconds(120), "copies during changes");
    FourLayers layers;
    // The original lives in a model outside the layers, so the changer can put it back each time
    // the layer has lost it.
    auto const scratch = support::newModel();
    auto const original = support::make<target::Processor>(scratch, u"Original");
    original->setManufacturer(u"Acme");
    constexpr int implementations = 40;
    for (int i = 0; i < implementations; ++i) {
        auto const implementation = support::make<target::LanguageImplementation>(
            scratch, u"Implementation " + bq::i18n::to_ustring(std::to_string(i)));
        // Word sizes run from 1 to 40 in list order, which lets the reader of a copy detect a
        // lost, foreign or misplaced element.
        implementation->setWordSize(i + 1);
        original->getLanguageImplementationsMutable().append(implementation);
    }
    auto& session = *layers.layer[DataSource::Session];
    // The copies below look the object up by this string each time. A kept handle to the stored
    // instance would refer to an element that the next change removes.
    std::u16string const id = layers.put(DataSource::Session, original)->getId();

    constexpr int rounds = 20;
    std::atomic<bool> done{false};
    std::thread changer([&] {
        for (int round = 0; round < rounds; ++round) {
            // Alternates two ways of taking the stored object away, ten rounds each. The object is
            // out of the layer between this step and the `put` that ends the round.
            if (round % 2 == 0) {
                session.remove(session.getObjects());
            } else {
                session.restore(*layers.repository);
            }
            layers.put(DataSource::Session, original);
        }
        // Set after the last `put`, so the main thread keeps copying through all the rounds.
        done = true;
    });

    int copies = 0;
    std::vector<std::string> failures;
    while (!done) {
        // Exceptions are handled inside the loop: one that left it would destroy `changer` while
        // still joinable, and that ends the process through `std::terminate`.
        try {
            target::Processor const copy(layers.repository->create(target::Processor::metaClass(),
                                                                   {text(u"Copy"), text(id)}));
            auto const copied = copy->getLanguageImplementations();
            bool whole = copied.size() == implementations;
            for (std::size_t i = 0; whole && i < copied.size(); ++i) {
                whole = copied[i]->getWordSize() == static_cast<int>(i) + 1;
            }
            if (!whole) {
                failures.push_back("incomplete copy");
            }
            ++copies;
        } catch (varnock::repository::IException const& e) {
            // NoTargetObjectWithID: the create looked while the object was out of the layer.
            if (e.GetBaseMsgIDObj().messageName() != "NoTargetObjectWithID") {
                failures.push_back(e.GetBaseMsgIDObj().messageName());
            }
        } catch (std::exception const& e) {
            failures.push_back(e.what());
        }
    }
    changer.join();
    EXPECT_EQ(failures, std::vector<std::string>{});
    // Without this, a run in which each `create` missed the object would pass with no copy
    // examined.
    EXPECT_GT(copies, 0);
}

// Every create adds elements to the one sandbox: the deep copy of composite children (replacing
// the initialiser's child), a plug-in's nested objects, composite or not, and their names. Creates
// on several threads must not meet there (ThreadSanitizer reports it when they do; the sandbox's
// element table may be corrupted).
TEST(CreateThreadsTest, CreatesWithNestedObjectsAndPluginsOnSeveralThreadsNeverMeetInTheSandbox) {
    support::Watchdog const watchdog(std::chrono::seconds(120), "creates with nested objects");
    FourLayers layers;
    auto const scratch = support::newModel();
    auto const children = DefaultChildren::metaClass()->getProperty(u"Children");
    auto const value = Detail::metaClass()->getProperty(u"Value");
    auto const notes = NoteHolder::metaClass()->getProperty(u"Notes");
    auto const items = Holder::metaClass()->getProperty(u"Items");
    auto const other = Holder::metaClass()->getProperty(u"Other");
    // The initialiser's child holds 1.
    constexpr int childCount = 20;
    // Starts with the initialiser's child, 1; the loop adds 2 to 20, so the template holds 1 to 20
    // in order.
    auto const templateObject = support::make<DefaultChildren>(scratch, u"Template");
    for (int i = 2; i <= childCount; ++i) {
        auto const child = support::make<Detail>(scratch);
        child->setSingle(value, i);
        templateObject->getReferences(children).add(child);
    }
    std::u16string const id = layers.put(DataSource::Session, templateObject)->getId();

    // Builds a factory that ignores its arguments and makes a new plug-in on each call, so the
    // creates do not share an instance through it.
    auto const plugin = [](ormel::meta::Class cls, std::size_t count) {
        return [cls, count](auto const&...) {
            return std::make_shared<NestedObjectsPlugin>(cls, count);
        };
    };
    CreationPluginRegistration const processors(Holder::metaClass(), u"Nested",
                                                plugin(target::Processor::metaClass(), 3));
    CreationPluginRegistration const noteChildren(NoteHolder::metaClass(), u"Nested",
                                                  plugin(Note::metaClass(), 4));
    // Done on the main thread before the workers start, for the same reason as in the first test.
    bq::i18n::fold_key(u"warm-up");

    // Expects exactly the values 1 to 20 in order. A copy that kept its own initialiser's child
    // beside the copied ones would have 21 and fail on the size.
    auto const wholeCopy = [&](target::Object const& copy) {
        auto const copied = copy->getReferences(children).getItems();
        bool whole = copied.size() == childCount;
        for (std::size_t i = 0; whole && i < copied.size(); ++i) {
            whole = *copied[i]->peek<int>(value) == static_cast<int>(i) + 1;
        }
        return whole;
    };
    // An empty reference becomes `(none)`, which shows up as a wrong name instead of being
    // dereferenced.
    auto const nameOf = [](ormel::ModelElement const& element) {
        return element ? target::Object(element)->getName() : u"(none)";
    };

    constexpr int threads = 6;
    constexpr int rounds = 20;
    std::barrier start(threads);
    std::vector<std::vector<std::string>> failures(threads);
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            auto& failed = failures[t];
            start.arrive_and_wait();
            // Encloses all the rounds: the first exception ends this worker's work and is kept as
            // a failure. Escaping the thread function, it would end the whole process.
            try {
                for (int r = 0; r < rounds; ++r) {
                    target::Object const fromStored(layers.repository->create(
                        DefaultChildren::metaClass(), {text(u"Copy"), text(id)}));
                    // The source here is the object just created, so this deep copy both reads
                    // from and writes to the sandbox while other threads add to it.
                    target::Object const fromSandbox(layers.repository->create(
                        DefaultChildren::metaClass(), {text(u"Copy"), element(fromStored)}));
                    if (!wholeCopy(fromStored) || !wholeCopy(fromSandbox)) {
                        failed.push_back("incomplete copy");
                    }
                    target::Object const holder(layers.repository->create(
                        Holder::metaClass(), {text(u"Nested"), text(u"yes")}));
                    // Gathers the names from both properties regardless of order. If the three
                    // nested objects shared a name, the set would be too small and the comparison
                    // would fail.
                    std::set<std::u16string> names;
                    for (auto const& nested : holder->getReferences(items).getItems()) {
                        names.insert(nameOf(nested));
                    }
                    auto const* single = holder->peek<ormel::ModelElement>(other);
                    names.insert(single != nullptr ? nameOf(*single) : u"(none)");
                    // The same three names are expected in each round of each thread, so the
                    // numbering has to start afresh for each holder, whatever other holders have
                    // put in the sandbox.
                    if (names != std::set<std::u16string>{u"Holder Processor",
                                                          u"Holder Processor 2",
                                                          u"Holder Processor 3"}) {
                        failed.push_back("misnamed nested objects");
                    }
                    target::Object const noteHolder(layers.repository->create(
                        NoteHolder::metaClass(), {text(u"Nested"), text(u"yes")}));
                    if (noteHolder->getReferences(notes).size() != 4) {
                        failed.push_back("missing composite children");
                    }
                }
            } catch (std::exception const& e) {
                failed.push_back(e.what());
            }
        });
    }
    for (auto& worker : workers) {
        worker.join();
    }
    for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(failures[t], std::vector<std::string>{}) << "thread " << t;
    }
}

}  // namespace
