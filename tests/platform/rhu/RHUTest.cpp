#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/zorbeldata/InvalidArrayTypeException.hpp"
#include "rhu/RHU.hpp"
#include "support/MessageIdOf.hpp"
#include "support/Watchdog.hpp"

namespace {

using namespace std::chrono_literals;
using rhu::RHU;
using Outputs = std::vector<matrix::unique_array>;

RHU::Function answering(double value) {
    return [value](RHU::Arguments const&, std::size_t) {
        Outputs out;
        out.emplace_back(zxCreateDoubleScalar(value));
        return out;
    };
}

rhu::Result call(RHU& vm, std::string const& function, RHU::Arguments const& args,
                 std::uint64_t nargout = 1) {
    rhu::Future<rhu::Result> future = vm.feval(function, args, nargout, {}, vm.createRequestID());
    return future.get();
}

double first(rhu::Result const& result) {
    return zxGetScalarValue(result->at(0).get());
}

using support::messageIdOf;

struct Context : rhu::RequestContext {
    explicit Context(int tag) : tag(tag) {}
    int tag;
};

TEST(RHUTest, RequestsRunInOrderOnTheMachinesThreadAndAreLogged) {
    support::Watchdog const watchdog(30s, "requests in order");
    auto const vm = RHU::create();
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::thread::id> ranOn;
    vm->define("record", 1, 1, [&](RHU::Arguments const& args, std::size_t nargout) {
        std::lock_guard const lock(mutex);
        order.push_back(static_cast<int>(zxGetScalarValue(args.at(0))));
        ranOn.push_back(std::this_thread::get_id());
        Outputs out;
        out.emplace_back(zxCreateDoubleScalar(static_cast<double>(nargout)));
        return out;
    });
    auto const handle = matrix::from_zorbel(zxCreateFunctionHandle("record"));
    std::vector<matrix::unique_array> values;
    std::vector<rhu::Future<rhu::Result>> futures;
    for (int i = 0; i < 20; ++i) {
        values.emplace_back(zxCreateDoubleScalar(i));
        futures.push_back(
            vm->feval("feval", {handle.get(), values.back().get()}, 2, {}, vm->createRequestID()));
    }
    for (auto& future : futures) {
        EXPECT_EQ(first(future.get()), 2.0);
    }
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i) {
        expected[i] = i;
    }
    EXPECT_EQ(order, expected);
    for (std::thread::id const id : ranOn) {
        EXPECT_EQ(id, vm->workerThread());
    }
    EXPECT_NE(vm->workerThread(), std::this_thread::get_id());

    auto const log = vm->requests();
    ASSERT_EQ(log.size(), 20u);
    for (std::size_t i = 0; i < log.size(); ++i) {
        EXPECT_EQ(log[i].function, "feval");
        EXPECT_EQ(log[i].target, "record");
        EXPECT_EQ(log[i].arguments, (RHU::Arguments{handle.get(), values[i].get()}));
        EXPECT_EQ(log[i].nargout, 2u);
        EXPECT_EQ(log[i].requester, std::this_thread::get_id());
        EXPECT_EQ(log[i].executor, vm->workerThread());
        if (i > 0) {
            EXPECT_GT(log[i].id, log[i - 1].id);
        }
    }
    vm->clearRequests();
    EXPECT_TRUE(vm->requests().empty());
}

TEST(RHUTest, ARequestMadeByHostCodeOnTheMachineRunsAtOnce) {
    support::Watchdog const watchdog(30s, "nested request");
    auto const vm = RHU::create();
    vm->define("inner", 0, 1, answering(7));
    vm->define("outer", 0, 1, [](RHU::Arguments const&, std::size_t) {
        // Host code asks its own machine, which must not wait for itself.
        auto machine = rhu::Factory::getCurrentLocalRHU();
        auto const handle = matrix::from_zorbel(zxCreateFunctionHandle("inner"));
        rhu::Result const inner = call(*machine, "feval", {handle.get()});
        Outputs out;
        out.emplace_back(zxCreateDoubleScalar(first(inner) + 1));
        return out;
    });
    auto const handle = matrix::from_zorbel(zxCreateFunctionHandle("outer"));
    EXPECT_EQ(first(call(*vm, "feval", {handle.get()})), 8.0);
    auto const log = vm->requests();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].requester, vm->workerThread());
    EXPECT_EQ(log[1].executor, vm->workerThread());
}

TEST(RHUTest, CountsComeFromTheDefinitionUnlessOverridden) {
    auto const vm = RHU::create(RHU::Mode::Inline);
    vm->define("f", -1, std::nan(""), answering(0));
    auto const handle = matrix::from_zorbel(zxCreateFunctionHandle("f"));
    EXPECT_EQ(first(call(*vm, "nargin", {handle.get()})), -1.0);
    EXPECT_TRUE(std::isnan(first(call(*vm, "nargout", {handle.get()}))));
    EXPECT_EQ(zxGetClassID(call(*vm, "nargin", {handle.get()})->at(0).get()), zxDOUBLE_CLASS);

    vm->overrideCount("f", "nargout", [](RHU::Arguments const&, std::size_t) {
        Outputs out;
        out.emplace_back(zxCreateLogicalScalar(true));
        return out;
    });
    EXPECT_EQ(zxGetClassID(call(*vm, "nargout", {handle.get()})->at(0).get()), zxLOGICAL_CLASS);
    EXPECT_EQ(first(call(*vm, "nargin", {handle.get()})), -1.0);
    // Functions are also reached by their own name.
    EXPECT_EQ(first(call(*vm, "f", {})), 0.0);
}

TEST(RHUTest, FailuresKeepTheirTypeThroughTheFuture) {
    support::Watchdog const watchdog(30s, "failures");
    auto const vm = RHU::create();
    vm->define("wrongType", 0, 1, [](RHU::Arguments const&, std::size_t) -> Outputs {
        throw foundation::zorbeldata::InvalidArrayTypeException("logical", "double");
    });
    vm->define("deadlock", 0, 1, [](RHU::Arguments const&, std::size_t) -> Outputs {
        throw std::system_error(std::make_error_code(std::errc::resource_deadlock_would_occur));
    });
    vm->define("plain", 0, 1,
               [](RHU::Arguments const&, std::size_t) -> Outputs { throw std::logic_error("x"); });
    auto const wrongType = matrix::from_zorbel(zxCreateFunctionHandle("wrongType"));
    auto const deadlock = matrix::from_zorbel(zxCreateFunctionHandle("deadlock"));
    auto const plain = matrix::from_zorbel(zxCreateFunctionHandle("plain"));
    auto const missing = matrix::from_zorbel(zxCreateFunctionHandle("missing"));

    try {
        call(*vm, "feval", {wrongType.get()});
        FAIL() << "no failure";
    } catch (foundation::zorbeldata::InvalidArrayTypeException const& e) {
        EXPECT_EQ(e.expected(), "logical");
        EXPECT_STREQ(e.what(), "Expected an array of class logical, not of class double.");
    }
    try {
        call(*vm, "feval", {deadlock.get()});
        FAIL() << "no failure";
    } catch (std::system_error const& e) {
        EXPECT_EQ(e.code(), std::errc::resource_deadlock_would_occur);
    }
    EXPECT_THROW(call(*vm, "feval", {plain.get()}), std::logic_error);
    EXPECT_EQ(messageIdOf([&] { call(*vm, "feval", {missing.get()}); }),
              "zorbel:VM:UndefinedFunction");
    auto const number = matrix::from_zorbel(zxCreateDoubleScalar(1));
    EXPECT_EQ(messageIdOf([&] { call(*vm, "feval", {number.get()}); }),
              "zorbel:VM:NotAFunctionHandle");
}

TEST(RHUTest, FaultSwitches) {
    auto const vm = RHU::create();
    vm->define("f", 0, 1, answering(1));
    auto const handle = matrix::from_zorbel(zxCreateFunctionHandle("f"));

    vm->setFault(RHU::Fault::ThrowOnRequest);
    EXPECT_EQ(
        messageIdOf([&] { vm->feval("feval", {handle.get()}, 1, {}, vm->createRequestID()); }),
        "zorbel:VM:RequestRefused");
    vm->setFault(RHU::Fault::NoSharedState);
    rhu::Future<rhu::Result> stateless = vm->feval("feval", {handle.get()}, 1, {}, 1);
    EXPECT_FALSE(stateless.valid());
    EXPECT_EQ(stateless.getTaskState(false), 3);
    EXPECT_THROW(stateless.wait(), boost::future_uninitialized);

    vm->setFault(RHU::Fault::None);
    rhu::Future<rhu::Result> future = vm->feval("feval", {handle.get()}, 1, {}, 2);
    future.wait();
    EXPECT_EQ(future.getTaskState(false), 2);
    EXPECT_THROW(future.then([] {}), std::runtime_error);
    EXPECT_EQ(first(future.get()), 1.0);
}

TEST(RHUTest, CurrentMachineAndContextAreTheRequestersWhileARequestRuns) {
    support::Watchdog const watchdog(30s, "current machine");
    auto const vm = RHU::create();
    EXPECT_EQ(rhu::Factory::getCurrentLocalRHU(), nullptr);
    std::shared_ptr<RHU> seenMachine;
    int seenTag = 0;
    vm->define("look", 0, 1, [&](RHU::Arguments const&, std::size_t) {
        seenMachine = rhu::Factory::getCurrentLocalRHU();
        auto const context =
            std::dynamic_pointer_cast<Context const>(rhu::RequestContext::current());
        seenTag = context ? context->tag : -1;
        return Outputs{};
    });
    auto const handle = matrix::from_zorbel(zxCreateFunctionHandle("look"));
    {
        rhu::CurrentRHUGuard const guard(vm);
        EXPECT_EQ(rhu::Factory::getCurrentLocalRHU(), vm);
        rhu::RequestContext::Scope const scope(std::make_shared<Context>(42));
        call(*vm, "feval", {handle.get()}, 0);
    }
    EXPECT_EQ(rhu::Factory::getCurrentLocalRHU(), nullptr);
    EXPECT_EQ(rhu::RequestContext::current(), nullptr);
    EXPECT_EQ(seenMachine, vm);
    EXPECT_EQ(seenTag, 42);

    // Another thread has no current machine of its own.
    std::shared_ptr<RHU> elsewhere = vm;
    std::thread([&] { elsewhere = rhu::Factory::getCurrentLocalRHU(); }).join();
    EXPECT_EQ(elsewhere, nullptr);
    seenMachine.reset();
}

TEST(RHUTest, AMachineReleasedByItsOwnRequestEndsCleanly) {
    support::Watchdog const watchdog(30s, "machine released on its thread");
    auto vm = RHU::create();
    std::atomic<bool> ran{false};
    vm->define("f", 0, 0, [&](RHU::Arguments const&, std::size_t) {
        ran = true;
        return Outputs{};
    });
    auto const handle = matrix::from_zorbel(zxCreateFunctionHandle("f"));
    rhu::Future<rhu::Result> future = vm->feval("feval", {handle.get()}, 0, {}, 1);
    vm.reset();
    future.wait();
    EXPECT_TRUE(ran);
}

TEST(RHUTest, InlineMachineRunsOnTheCallersThread) {
    auto const vm = RHU::create(RHU::Mode::Inline);
    std::thread::id ranOn;
    vm->define("f", 0, 0, [&](RHU::Arguments const&, std::size_t) {
        ranOn = std::this_thread::get_id();
        return Outputs{};
    });
    auto const handle = matrix::from_zorbel(zxCreateFunctionHandle("f"));
    rhu::Future<rhu::Result> future = vm->feval("feval", {handle.get()}, 0, {}, 1);
    EXPECT_TRUE(future.is_ready());
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

}  // namespace
