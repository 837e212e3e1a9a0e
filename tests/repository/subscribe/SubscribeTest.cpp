/*
 * Checks how change notifications reach a plain function, and how the lifetime of a subscription
 * decides whether its listener can still be had. The listener tests feed hand-built result lists
 * to notifyAdded and notifyRemoved and count the calls of the wrapped function. The subscriber
 * tests drop the shared pointers that own a subscription and watch alive and getListener. The
 * composite test joins the two sides of ownership: parts that log their own destruction show when
 * and in which order the group lets go of them.
 */
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/core/except/IException.hpp"
#include "repository/any_of_base.hpp"
#include "repository/results/AddResult.hpp"
#include "repository/results/RemoveResult.hpp"
#include "repository/subscribe/CompositeSubscription.hpp"
#include "repository/subscribe/FunctionListener.hpp"
#include "repository/subscribe/SingleSubscription.hpp"
#include "repository/subscribe/Subscriber.hpp"
#include "target/Board.hpp"

namespace {

using varnock::foundation::utils::Uuid;
using varnock::repository::DataSource;
using varnock::repository::internal::AddResult;
using varnock::repository::internal::RemoveResult;
using varnock::repository::subscribe::CompositeSubscription;
using varnock::repository::subscribe::FunctionListener;
using varnock::repository::subscribe::IListener;
using varnock::repository::subscribe::ISubscription;
using varnock::repository::subscribe::SingleSubscription;
using varnock::repository::subscribe::Subscriber;
using varnock::utilities::any_of_base;
using AddResults = std::vector<any_of_base<AddResult>>;

// Listeners only ask the kind of a result, so results need no object.
auto const S = DataSource::Session;
any_of_base<AddResult> add() {
    return AddResult::Add(target::Object(), S);
}
any_of_base<AddResult> promote() {
    return AddResult::Promote(target::Object(), DataSource::UserInstall, target::Object(), S);
}
any_of_base<AddResult> reference() {
    return AddResult::Reference(target::Object(), S);
}
// A holder whose functions are made for Add but that owns a Reference.
any_of_base<AddResult> wrongKind() {
    // Reading the entry through this manager asks the std::any for a type it does not hold, which
    // the tests below expect to surface as std::bad_any_cast. A listener that gets as far as this
    // entry therefore cannot go unnoticed.
    return any_of_base<AddResult>(std::any(AddResult::Reference(target::Object(), S)),
                                  any_of_base<AddResult>::getAnyTypeManager<AddResult::Add>());
}

Uuid uuid(std::u16string id) {
    return Uuid(target::Board::metaClass(), std::move(id));
}

TEST(FunctionListenerTest, CalledOnceForAChangeThatAddedSomething) {
    struct Case {
        char const* what;
        AddResults results;
        int calls;
    };
    // The count is per delivered list, not per entry: two adds and a promotion still mean one
    // call, and references alone mean none.
    Case const cases[] = {
        {"no results", {}, 0},
        {"only references", {reference(), reference()}, 0},
        {"one add among references", {reference(), add(), reference()}, 1},
        {"several adds and a promotion", {add(), promote(), add()}, 1},
        // The first added result ends the walk: the broken holder after it is never read.
        {"stops at the first added result", {promote(), wrongKind()}, 1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop so that each row counts from zero, and before the listener that
        // refers to it.
        int calls = 0;
        FunctionListener listener([&] { ++calls; });
        listener.notifyAdded(c.results);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST(FunctionListenerTest, CalledOnceForAChangeThatRemovedSomething) {
    struct Case {
        char const* what;
        std::vector<RemoveResult> results;
        int calls;
    };
    // The flag in the third argument separates the rows. An entry with false, or one built from an
    // id alone, counts as nothing removed, while a single true is enough: false then true gives
    // one call.
    Case const cases[] = {
        {"no results", {}, 0},
        {"spared and not found", {RemoveResult(uuid(u"a"), S, false), RemoveResult(uuid(u"b"))}, 0},
        {"a remove of several objects",
         {RemoveResult(uuid(u"a"), S, true), RemoveResult(uuid(u"b"), S, true),
          RemoveResult(uuid(u"c"), DataSource::UserInstall, true)},
         1},
        {"one removed after a spared one",
         {RemoveResult(uuid(u"a"), S, false), RemoveResult(uuid(u"b"), S, true)},
         1},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.what);
        int calls = 0;
        FunctionListener listener([&] { ++calls; });
        listener.notifyRemoved(c.results);
        EXPECT_EQ(calls, c.calls);
    }
}

TEST(FunctionListenerTest, AnEntryHoldingNoAddResultThrowsBadAnyCast) {
    int calls = 0;
    FunctionListener listener([&] { ++calls; });
    // The reference in front is passed over and the broken entry is met before the add, so the
    // exception leaves while calls is still 0.
    EXPECT_THROW(listener.notifyAdded({reference(), wrongKind(), add()}), std::bad_any_cast);
    EXPECT_EQ(calls, 0);
}

TEST(FunctionListenerTest, AnEmptyFunctionFailsOnlyWhenAChangeIsDelivered) {
    // Wrapping an empty std::function has to succeed. Calling one throws std::bad_function_call,
    // so the error appears with the first list that holds a real change, not with lists of
    // references or ids that were not found.
    FunctionListener listener{std::function<void()>()};
    EXPECT_NO_THROW(listener.notifyAdded({reference()}));
    EXPECT_NO_THROW(listener.notifyRemoved({RemoveResult(uuid(u"a"))}));
    EXPECT_THROW(listener.notifyAdded({add()}), std::bad_function_call);
    EXPECT_THROW(listener.notifyRemoved({RemoveResult(uuid(u"a"), S, true)}),
                 std::bad_function_call);
}

TEST(SubscriberTest, AliveUntilTheLastOwnerReleasesTheSubscription) {
    auto listener = std::make_shared<FunctionListener>([] {});
    auto first = std::make_shared<SingleSubscription>();
    // Shares ownership with first through the base interface, so resetting first still leaves one
    // owner.
    std::shared_ptr<ISubscription> second = first;
    // The subscriber must not own the subscription, or alive would stay true after both resets.
    Subscriber const subscriber(first, listener);

    EXPECT_TRUE(subscriber.alive());
    EXPECT_EQ(subscriber.getListener(), listener);
    first.reset();
    EXPECT_TRUE(subscriber.alive());
    second.reset();
    EXPECT_FALSE(subscriber.alive());
}

TEST(SubscriberTest, ListenerOfAnEndedSubscriptionIsAnInternalLogicError) {
    auto const listener = std::make_shared<FunctionListener>([] {});
    Subscriber const never(std::weak_ptr<ISubscription>(), listener);
    EXPECT_FALSE(never.alive());

    // The temporary shared pointer is the sole owner and dies with this statement, so the
    // subscription is over before the loop starts. The other subscriber covers a weak pointer that
    // was never bound.
    Subscriber const ended(std::make_shared<SingleSubscription>(), listener);
    for (Subscriber const* subscriber : {&never, &ended}) {
        // A plain try block, because the message and the second base type are read from the caught
        // object.
        try {
            subscriber->getListener();
            ADD_FAILURE() << "getListener must throw";
        } catch (std::logic_error const& error) {
            EXPECT_STREQ(error.what(),
                         "Subscriber is no longer alive. Check subscriber availability with "
                         "'alive' method.");
            EXPECT_NE(dynamic_cast<foundation::core::except::IException const*>(&error), nullptr);
        }
    }
}

// Records the order in which subscriptions end.
class RecordingSubscription : public ISubscription {
public:
    RecordingSubscription(int id, std::vector<int>* ended) : id(id), ended(ended) {}
    ~RecordingSubscription() override { ended->push_back(id); }

private:
    int id;
    // Borrowed: the destructor writes through it, so the vector must outlive the subscription.
    std::vector<int>* ended;
};

TEST(CompositeSubscriptionTest, EndsEveryPartTogetherInTheOrderGiven) {
    std::vector<int> ended;
    auto const listener = std::make_shared<FunctionListener>([] {});
    std::vector<std::shared_ptr<ISubscription>> parts;
    std::vector<Subscriber> subscribers;
    for (int id = 1; id <= 4; ++id) {
        parts.push_back(std::make_shared<RecordingSubscription>(id, &ended));
        subscribers.emplace_back(parts.back(), listener);
    }
    // Moving the vector hands over the last strong references. A copy left in parts would keep the
    // subscriptions alive past the reset below.
    std::shared_ptr<ISubscription> composite =
        std::make_shared<CompositeSubscription>(std::move(parts));
    for (auto const& subscriber : subscribers) {
        EXPECT_TRUE(subscriber.alive());
    }
    composite.reset();
    // The C++ standard does not fix the order in which a vector destroys its elements, so this
    // order can hold on every library only if the composite itself sees to it.
    EXPECT_EQ(ended, (std::vector<int>{1, 2, 3, 4}));
    for (auto const& subscriber : subscribers) {
        EXPECT_FALSE(subscriber.alive());
    }
}

}  // namespace
