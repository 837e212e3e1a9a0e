/*
 * Checks how function handles from the host are called by the repository, as predicates of a get
 * and as callbacks for global changes. The fixture supplies a repository with three known
 * processors and a Machine, on which each test defines the functions its handles name. The
 * repository turns a call into a request to that machine, whose worker thread runs the body, and
 * the tests compare both the outcome and the recorded requests. Since requests accumulate, a test
 * that counts them clears the record first.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "MachineSupport.hpp"
#include "foundation/core/except/Exception.hpp"
#include "foundation/zorbeldata/InvalidArrayTypeException.hpp"
#include "host/binding/ObjectPolicy.hpp"
#include "host/repository/TargetRepositoryWrapper.hpp"
#include "kelvo/KvsDictionary.hpp"
#include "kelvo/factory/Marshaler.hpp"
#include "target/Processor.hpp"
#include "zx/ArrayErrors.hpp"

namespace {

using namespace host;

constexpr char const* subscribeFunction = "varnock.internal.repository.subscribeToGlobalChanges";

// Creates the object without adding it; the repository does not hold it until add is called.
Array processor(zxArray_tag* repo, std::u16string const& id) {
    return driver::call(repo, "create",
                        {text(u"Processor").get(), text(u"Name").get(), text(id).get()});
}

// Puts all objects into one array and so into one add, which matters to the tests that count
// callback runs. Without a source the objects go to the session layer.
Array add(zxArray_tag* repo, std::vector<zxArray_tag*> const& objects,
          char const* source = "Session") {
    Array const list = objectArray(objects);
    Array const options = addOptions(source);
    return driver::call(repo, "add", {list.get(), options.get()});
}

std::vector<std::u16string> ids(zxArray_tag const* objects) {
    std::vector<std::u16string> found;
    for (std::size_t i = 0; i < zxGetNumberOfElements(objects); ++i) {
        found.push_back(element<target::Object>(objects, i)->getId());
    }
    return found;
}

std::u16string idOf(zxArray_tag const* hostObject) {
    return element<target::Object>(hostObject)->getId();
}

// Passes the second argument on unchecked, so tests can also hand in a value that is not a handle.
Array withHandle(zxArray_tag* repo, std::u16string const& cls, zxArray_tag* handle) {
    return driver::call(repo, "get", {text(cls).get(), handle});
}

class FunctionHandleTest : public ::testing::Test {
protected:
    // Two ids share the prefix FhKeep and one does not, so that a predicate can split them. The
    // processors are counted after the add, because the repository may hold others besides these
    // three.
    void SetUp() override {
        Array const a = processor(repo.get(), u"FhKeepA");
        Array const b = processor(repo.get(), u"FhKeepB");
        Array const c = processor(repo.get(), u"FhDrop");
        add(repo.get(), {a.get(), b.get(), c.get()});
        processors = zxGetNumberOfElements(
            driver::call(repo.get(), "get", {text(u"Processor").get()}).get());
    }

    Array repo = repository();
    Machine machine;
    std::size_t processors = 0;
};

TEST_F(FunctionHandleTest, APredicateIsAskedOncePerObjectOfTheClass) {
    std::atomic<int> calls{0};
    // Runs on the machine's worker thread while the get waits for it, hence the atomic counter.
    // Searching from position 0 makes this a prefix test: FhKeepA and FhKeepB give true, FhDrop
    // gives false.
    auto const keeps = [&](RHU::Arguments const& args, std::size_t nargout) {
        ++calls;
        EXPECT_EQ(nargout, 1u);
        return outputs(zxCreateLogicalScalar(idOf(args.at(0)).rfind(u"FhKeep", 0) == 0));
    };
    Array const all = machine.function("all", 1, 1, answering(true));
    Array const none = machine.function("none", 1, 1, answering(false));
    Array const some = machine.function("some", 1, 1, keeps);

    Array const everything = withHandle(repo.get(), u"Processor", all.get());
    EXPECT_EQ(zxGetNumberOfElements(everything.get()), processors);
    Array const nothing = withHandle(repo.get(), u"Processor", none.get());
    EXPECT_EQ(zxGetNumberOfElements(nothing.get()), 0u);
    // An empty result is still an array of target.Object.
    EXPECT_EQ(zxGetClassName(nothing.get()), "target.Object");
    // Drops the requests of the two gets above, so the record compared below belongs to the third
    // get alone.
    machine.vm->clearRequests();
    Array const chosen = withHandle(repo.get(), u"Processor", some.get());
    std::vector<std::u16string> found = ids(chosen.get());
    // Sorted because the test makes no claim about the order in which a get returns its objects.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::u16string>{u"FhKeepA", u"FhKeepB"}));
    EXPECT_EQ(static_cast<std::size_t>(calls.load()), processors);

    // Each request: the handle and the element's host object, one output, a fresh id.
    auto const requests = machine.vm->requests();
    ASSERT_EQ(requests.size(), processors);
    std::set<foundation::msg_svc::exchange::IDType> requestIds;
    for (RHU::Request const& request : requests) {
        EXPECT_EQ(request.function, "feval");
        ASSERT_EQ(request.arguments.size(), 2u);
        EXPECT_EQ(request.arguments[0], some.get());
        EXPECT_EQ(request.nargout, 1u);
        // The body runs on the machine's own thread, not on the one that called get.
        EXPECT_EQ(request.executor, machine.vm->workerThread());
        requestIds.insert(request.id);
    }
    // The set drops duplicates, so equal sizes mean no two requests had the same id.
    EXPECT_EQ(requestIds.size(), requests.size());

    // The class may also come as a meta class object.
    Array const cls(varnock::repository::internal::kx::announceElement(
        target::Processor::metaClass(), kelvo::internal::makeInterned("ormel.meta.Class")));
    Array const byClass = driver::call(repo.get(), "get", {cls.get(), all.get()});
    EXPECT_EQ(zxGetNumberOfElements(byClass.get()), processors);
}

TEST_F(FunctionHandleTest, AnAnswerThatIsNotALogicalIsRefused) {
    struct Case {
        char const* name;
        RHU::Function body;
    };
    // Five ways to give no usable logical: a double, even one that would count as true; a logical
    // without elements; no output; a null output; and a body that reports a wrong array type
    // itself. All end in the same error.
    std::vector<Case> const cases = {
        {"double",
         [](RHU::Arguments const&, std::size_t) { return outputs(zxCreateDoubleScalar(1)); }},
        {"emptyLogical",
         [](RHU::Arguments const&, std::size_t) {
             return outputs(zxCreateNumericArray({0, 0}, zxLOGICAL_CLASS));
         }},
        {"noOutput", doingNothing()},
        {"missingOutput", [](RHU::Arguments const&, std::size_t) { return outputs(nullptr); }},
        {"invalidArrayType",
         [](RHU::Arguments const&, std::size_t) -> Outputs {
             // This type of exception is turned into the error for a wrong answer. Others keep
             // their identity, as the next test shows.
             throw foundation::zorbeldata::InvalidArrayTypeException("logical", "double");
         }},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        Array const handle = machine.function(c.name, 1, 1, c.body);
        // Runs twice per case, once for the error's identifier and once for its argument.
        auto const get = [&] { withHandle(repo.get(), u"Processor", handle.get()); };
        EXPECT_EQ(raised(get), "varnock:TypeManagement:InvalidTypeForReturnArgument");
        // The error names the function that was asked, feval, and not the handle's own function.
        EXPECT_EQ(firstTextArgument(get), u"feval");
    }
}

TEST_F(FunctionHandleTest, HostFailuresPassUnchanged) {
    Array const hostError = machine.function(
        "hostError", 1, 1,
        [](RHU::Arguments const&, std::size_t) -> Outputs { matrix::detail::error_maxrhs(); });
    // A C++ exception crosses from the worker thread to the caller with its type intact, so it can
    // be caught as std::out_of_range.
    Array const standard =
        machine.function("standard", 1, 1, [](RHU::Arguments const&, std::size_t) -> Outputs {
            throw std::out_of_range("no such thing");
        });
    EXPECT_EQ(raised([&] { withHandle(repo.get(), u"Processor", hostError.get()); }),
              "zorbel:Array:TooManyInputs");
    EXPECT_THROW(withHandle(repo.get(), u"Processor", standard.get()), std::out_of_range);
    // Made without defining a function of that name on the machine, so it is the machine that
    // reports the failure.
    Array const missing(zxCreateFunctionHandle("notDefined"));
    EXPECT_EQ(raised([&] { withHandle(repo.get(), u"Processor", missing.get()); }),
              "zorbel:VM:UndefinedFunction");
}

TEST_F(FunctionHandleTest, AValueThatIsNotAHandleAsksNothing) {
    machine.vm->clearRequests();
    Array const five = number(5);
    // Refused before the machine is involved, whether the class comes as text or, below, as a meta
    // class object; the empty record at the end proves it for both.
    EXPECT_EQ(raised([&] { withHandle(repo.get(), u"Processor", five.get()); }),
              "targetrepository:QueryAPI:InvalidGetQuery");
    Array const cls(varnock::repository::internal::kx::announceElement(
        target::Processor::metaClass(), kelvo::internal::makeInterned("ormel.meta.Class")));
    EXPECT_EQ(raised([&] {
                  driver::call(repo.get(), "get", {cls.get(), five.get()});
              }),
              "targetrepository:QueryAPI:InvalidGetQuery");
    EXPECT_TRUE(machine.vm->requests().empty());
}

TEST_F(FunctionHandleTest, WithoutACurrentMachineNothingIsAsked) {
    Array const all = machine.function("all", 1, 1, answering(true));
    Array const callback = machine.function("callback", 0, 0, doingNothing());
    machine.vm->clearRequests();
    std::string predicateError;
    std::string subscribeError;
    // Which machine is current is a matter of the thread, and this new thread has none, although
    // the fixture's machine is current on the test's own. The strings are read after the join, so
    // the thread has finished writing them.
    std::thread([&] {
        predicateError = raised([&] { withHandle(repo.get(), u"Processor", all.get()); });
        subscribeError = raised([&] { subscribe(callback.get()); });
    }).join();
    EXPECT_EQ(predicateError, "internal: No virtual machine is current on this thread.");
    EXPECT_EQ(subscribeError, "internal: No virtual machine is current on this thread.");
    EXPECT_TRUE(machine.vm->requests().empty());
}

// (nargin, nargout) as the host reports them, and what subscribing then gives.
TEST_F(FunctionHandleTest, ArgumentCountsOfASubscribedHandle) {
    // Makes the body of a count function that returns a new array on each call. It takes a plain
    // function pointer, so the lambdas given to it must not capture anything.
    auto const answer = [](zxArray_tag* (*make)()) {
        return [make](RHU::Arguments const&, std::size_t) { return outputs(make()); };
    };
    auto const none = [](RHU::Arguments const&, std::size_t) { return Outputs{}; };
    auto const wrongType = [](RHU::Arguments const&, std::size_t) -> Outputs {
        throw foundation::zorbeldata::InvalidArrayTypeException("double", "cell");
    };
    auto const hostError = [](RHU::Arguments const&, std::size_t) -> Outputs {
        matrix::detail::error_minrhs();
    };
    double const nan = std::nan("");
    struct Case {
        char const* name;
        double nargin, nargout;
        char const* overridden;  // count answered by `answer` instead, or null
        RHU::Function answer;
        std::string expected;
        std::u16string argument;
    };
    // A handle may be subscribed if it can be called with no inputs and no outputs: 0 passes, and
    // so do -1 for a variable number and, for the inputs, NaN. A count of 1 is refused. Rows that
    // override a count leave both numbers at 0, which would pass, so their error comes from the
    // overriding answer alone.
    std::vector<Case> const cases = {
        {"zeros", 0, 0, nullptr, {}, "none", u""},
        {"variableIn", -1, 0, nullptr, {}, "none", u""},
        {"variableBoth", -1, -1, nullptr, {}, "none", u""},
        {"nanIn", nan, 0, nullptr, {}, "none", u""},
        {"oneIn",
         1,
         0,
         nullptr,
         {},
         "internal: ZORBEL function handle must not take any inputs.",
         u""},
        {"oneOut",
         0,
         1,
         nullptr,
         {},
         "internal: ZORBEL function handle must not return any outputs.",
         u""},
        {"logicalIn", 0, 0, "nargin", answer([] { return zxCreateLogicalScalar(false); }),
         "varnock:TypeManagement:InvalidTypeForReturnArgument", u"nargin"},
        {"emptyOut", 0, 0, "nargout", answer([] {
             return zxCreateNumericArray({1, 0}, zxDOUBLE_CLASS);
         }),
         "varnock:TypeManagement:InvalidTypeForReturnArgument", u"nargout"},
        {"missingIn", 0, 0, "nargin", none, "varnock:TypeManagement:InvalidTypeForReturnArgument",
         u"nargin"},
        {"wrongTypeOut", 0, 0, "nargout", wrongType,
         "varnock:TypeManagement:InvalidTypeForReturnArgument", u"nargout"},
        {"failingIn", 0, 0, "nargin", hostError, "zorbel:Array:TooFewInputs", u""},
    };
    Array const repo2 = repository();
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the handle and the subscription, so it is destroyed after them. The
        // handle's body writes to it by reference, and the subscription must be gone before it is.
        std::atomic<int> runs{0};
        Array const handle =
            machine.function(c.name, c.nargin, c.nargout, [&](RHU::Arguments const&, std::size_t) {
                ++runs;
                return Outputs{};
            });
        if (c.overridden != nullptr) {
            machine.vm->overrideCount(c.name, c.overridden, c.answer);
        }
        // Lives outside the lambda, because a subscription ends with its last host reference and
        // has to survive until the add below.
        Array subscription;
        std::string const outcome = raised([&] { subscription = subscribe(handle.get()); });
        EXPECT_EQ(outcome, c.expected);
        if (!c.argument.empty()) {
            // Subscribes a second time to read the argument; as this fails like the first attempt,
            // no further subscription is left behind.
            EXPECT_EQ(firstTextArgument([&] { subscribe(handle.get()); }), c.argument);
        }
        // The name of the case makes the id new each time, for example FhCountzeros. Adding an id
        // that is already there would change nothing and run no callback.
        Array const made =
            processor(repo2.get(), bq::i18n::to_ustring(std::string("FhCount") + c.name));
        add(repo2.get(), {made.get()});
        // The add is the trigger: an accepted handle runs once for it, a refused one not at all.
        EXPECT_EQ(runs.load(), outcome == "none" ? 1 : 0);
        if (outcome == "none") {
            EXPECT_EQ(zxGetClassName(subscription.get()),
                      "varnock.internal.repository.Subscription");
        }
    }
    // The counts were asked with the handle alone, for one output each.
    for (char const* count : {"nargin", "nargout"}) {
        std::vector<RHU::Request> const asked = machine.requests(count);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front().arguments.size(), 1u);
        EXPECT_EQ(asked.front().nargout, 1u);
    }
}

TEST_F(FunctionHandleTest, SubscribeChecksItsArgumentAndOutputCounts) {
    Array const handle = machine.function("quiet", 0, 0, doingNothing());
    kelvo::KvsMethodInfo* function = kelvo::KvsDictionary::findFunction(subscribeFunction);
    ASSERT_NE(function, nullptr);
    auto const rawCall = [&](int nlhs, std::vector<kelvo::KvsValue> const& in) {
        return raised([&] { driver::callRaw(function, nlhs, in); });
    };
    machine.vm->clearRequests();
    // This call has too many outputs and too few inputs at once; the outputs are checked first.
    EXPECT_EQ(rawCall(2, {}), "zorbel:Array:TooManyOutputs");
    EXPECT_EQ(rawCall(1, {driver::slot(handle.get()), driver::slot(handle.get())}),
              "zorbel:Array:TooManyInputs");
    EXPECT_EQ(rawCall(1, {}), "zorbel:Array:TooFewInputs");
    // All three calls fail on their own counts, before the machine is asked about any handle.
    EXPECT_TRUE(machine.vm->requests().empty());

    // With no output asked for, the function still returns the subscription and raises the count
    // from 0 to 1.
    int nlhs = 0;
    Array const subscription = driver::callRaw(function, nlhs, {driver::slot(handle.get())});
    EXPECT_EQ(nlhs, 1);
    EXPECT_EQ(zxGetClassName(subscription.get()), "varnock.internal.repository.Subscription");
}

TEST_F(FunctionHandleTest, ACallbackRunsOncePerLayerChangedUntilItsSubscriptionIsDeleted) {
    std::atomic<int> runs{0};
    std::atomic<bool> onMachine{true};
    Array const handle =
        machine.function("counting", 0, 0, [&](RHU::Arguments const& args, std::size_t nargout) {
            ++runs;
            // Once false it stays false, so one run on another thread is enough to fail the check
            // below.
            onMachine = onMachine && std::this_thread::get_id() == machine.vm->workerThread();
            EXPECT_TRUE(args.empty());
            EXPECT_EQ(nargout, 0u);
            return Outputs{};
        });
    Array subscription = subscribe(handle.get());

    // Three new objects in one add: once.
    Array const a = processor(repo.get(), u"FhSubA");
    Array const b = processor(repo.get(), u"FhSubB");
    Array const c = processor(repo.get(), u"FhSubC");
    add(repo.get(), {a.get(), b.get(), c.get()});
    // exchange reads the count and sets it back to 0, so each step below counts just its own runs.
    EXPECT_EQ(runs.exchange(0), 1);
    // Nothing new: never.
    Array const again = processor(repo.get(), u"FhSubA");
    // The id is already in the session layer, so the add reports no added object.
    EXPECT_EQ(zxGetNumberOfElements(add(repo.get(), {again.get()}).get()), 0u);
    EXPECT_EQ(runs.exchange(0), 0);
    // A promotion from the session to the user's layer changes two layers: once for each.
    Array const promoted = processor(repo.get(), u"FhSubB");
    // The processor is already in the session, yet it counts as added, since it is new to the
    // user's layer.
    EXPECT_EQ(zxGetNumberOfElements(add(repo.get(), {promoted.get()}, "UserInstall").get()), 1u);
    EXPECT_EQ(runs.exchange(0), 2);
    EXPECT_TRUE(onMachine);
    // The callback's request: the handle alone, no outputs.
    RHU::Request const last = machine.requests("feval").back();
    EXPECT_EQ(last.arguments, (RHU::Arguments{handle.get()}));
    EXPECT_EQ(last.nargout, 0u);
    // The request comes from a thread other than the worker. The thread that makes it and the one
    // that runs it are recorded separately.
    EXPECT_NE(last.requester, machine.vm->workerThread());

    driver::deleteObjects(subscription.get());
    // A new id, so that the add does change a layer; only then does a count of 0 show that the
    // subscription has ended.
    Array const d = processor(repo.get(), u"FhSubD");
    add(repo.get(), {d.get()});
    EXPECT_EQ(runs.load(), 0);
    // Dropping the last host reference ends a subscription as well.
    subscription = subscribe(handle.get());
    subscription = Array();
    Array const e = processor(repo.get(), u"FhSubE");
    add(repo.get(), {e.get()});
    EXPECT_EQ(runs.load(), 0);
}

TEST_F(FunctionHandleTest, ACallbacksFailuresDoNotChangeTheAdd) {
    Array const failing =
        machine.function("failing", 0, 0, [](RHU::Arguments const&, std::size_t) -> Outputs {
            throw std::runtime_error("callback failed");
        });
    Array const subscription = subscribe(failing.get());
    Array const made = processor(repo.get(), u"FhFailing");
    Array const added = add(repo.get(), {made.get()});
    // The exception stays out of the add, which returns its object as if the callback had
    // succeeded.
    EXPECT_EQ(ids(added.get()), std::vector<std::u16string>{u"FhFailing"});

    // A request the machine refuses, or a future without state, passes out of the committed add.
    machine.vm->setFault(RHU::Fault::ThrowOnRequest);
    Array const refused = processor(repo.get(), u"FhRefused");
    EXPECT_EQ(raised([&] { add(repo.get(), {refused.get()}); }), "zorbel:VM:RequestRefused");
    machine.vm->setFault(RHU::Fault::NoSharedState);
    Array const stateless = processor(repo.get(), u"FhStateless");
    // The machine hands back a future with nothing behind it, and waiting on that throws a C++
    // exception, which the caller gets unchanged.
    EXPECT_THROW(add(repo.get(), {stateless.get()}), boost::future_uninitialized);
    // Clears the fault before going on, so the machine answers normally again.
    machine.vm->setFault(RHU::Fault::None);
    // Both objects are there although their adds raised errors: the change is committed before the
    // callback is requested, so an error from such an add does not mean that nothing was added.
    for (std::u16string const id : {u"FhRefused", u"FhStateless"}) {
        Array const found =
            driver::call(repo.get(), "get", {text(u"Processor").get(), text(id).get()});
        EXPECT_TRUE(element<target::Object>(found.get())) << bq::i18n::to_string(id);
    }
}

TEST_F(FunctionHandleTest, AGetSetsTheQueryClassOnItsOwnCopy) {
    using varnock::repository::query::ElementQuery;
    using varnock::repository::query::Query;
    // The bound wrapper comes as its interface; the cast reaches the concrete class, on which the
    // test calls getByElementQuery directly.
    auto* wrapper = dynamic_cast<varnock::repository::internal::kx::TargetRepositoryWrapper*>(
        kelvo::factory::detail::boundWrapper<
            varnock::repository::internal::kx::ITargetRepositoryWrapper>(repo.get()));
    ASSERT_NE(wrapper, nullptr);
    // A query shared by the caller, over every object.
    ElementQuery const shared(target::Object::metaClass(),
                              Query<ormel::ModelElement>([](ormel::ModelElement) { return true; }));
    // The predicate accepts every object, so the limit to processors can come only from the class
    // given as second argument.
    auto const found = wrapper->getByElementQuery(shared, target::Processor::metaClass());
    EXPECT_EQ(found.size(), processors);
    Array const other = driver::call(repo.get(), "create", {text(u"LanguageImplementation").get()});
    // Had the get set Processor on the shared query itself, the query would now reject this
    // language implementation. That it still accepts it shows that the get worked on a copy.
    EXPECT_TRUE(shared.invoke(element<ormel::ModelElement>(other.get())));
}

}  // namespace
