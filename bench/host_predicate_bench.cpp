// What a host get with a function-handle predicate costs per object: every processor of the
// session is handed to the host as a host object and asked about with one request to the virtual
// machine, whose worker thread runs the host function while the get waits. The floor, measured in
// the same run, is the same get with a machine that runs each request in-process on the calling
// thread; their ratio is the price of the round trip through the machine's queue. The cost per
// request at 1,000, 10,000 and 100,000 objects shows whether it stays linear.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "HostBenchSupport.hpp"
#include "kelvo/driver/HostDriver.hpp"
#include "rhu/RHU.hpp"
#include "target/Processor.hpp"
#include "zx/Array.hpp"

namespace {

using hostbench::Fixture;
using Array = kelvo::driver::Array;
using Clock = std::chrono::steady_clock;

// A machine whose host function "keepEven" accepts every other element it is asked about.
std::shared_ptr<rhu::RHU> machine(rhu::RHU::Mode mode) {
    auto vm = rhu::RHU::create(mode);
    auto asked = std::make_shared<long>(0);
    vm->define("keepEven", 1, 1, [asked](rhu::RHU::Arguments const&, std::size_t) {
        std::vector<matrix::unique_array> out;
        out.emplace_back(zxCreateLogicalScalar((*asked)++ % 2 == 0));
        return out;
    });
    return vm;
}

double timedGet(benchmark::State& state, Fixture const& fixture, std::shared_ptr<rhu::RHU> vm,
                zxArray_tag* className, zxArray_tag* handle, long n) {
    rhu::CurrentRHUGuard const current(std::move(vm));
    auto const t0 = Clock::now();
    Array const result = kelvo::driver::call(fixture.host.get(), "get", {className, handle});
    auto const t1 = Clock::now();
    if (zxGetNumberOfElements(result.get()) != static_cast<std::size_t>(n / 2)) {
        state.SkipWithError("the predicate's answers were lost");
    }
    return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

void BM_HostPredicateThroughTheQueueAgainstInProcess(benchmark::State& state) {
    long const n = state.range(0);
    Fixture fixture(n);
    Array const className(zxCreateString_UTF16(u"Processor"));
    Array const handle(zxCreateFunctionHandle("keepEven"));
    auto const queued = machine(rhu::RHU::Mode::Worker);
    auto const inProcess = machine(rhu::RHU::Mode::Inline);
    double floor = 0;
    double measured = 0;
    for (auto _ : state) {
        floor += timedGet(state, fixture, inProcess, className.get(), handle.get(), n);
        measured += timedGet(state, fixture, queued, className.get(), handle.get(), n);
        state.PauseTiming();
        queued->clearRequests();
        inProcess->clearRequests();
        state.ResumeTiming();
    }
    double const rounds = static_cast<double>(state.iterations());
    state.counters["inprocess_us"] = floor / rounds;
    state.counters["queued_us"] = measured / rounds;
    state.counters["ratio"] = measured / floor;
    state.counters["queued_ns_per_request"] = measured * 1000 / rounds / static_cast<double>(n);
    state.counters["inprocess_ns_per_request"] = floor * 1000 / rounds / static_cast<double>(n);
}
BENCHMARK(BM_HostPredicateThroughTheQueueAgainstInProcess)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
