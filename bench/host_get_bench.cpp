// What a get through the host binding costs against the same get made natively. Each host get
// hands every object to the host as a host object of its own class (announced, one reference
// taken) and the host drops the result again, so both the making and the ending of host objects
// are counted. The ratio is measured in the same run as its floor, the native get; the cost per
// object shows whether the binding stays linear from 1,000 to 100,000 objects.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "HostBenchSupport.hpp"
#include "kelvo/driver/HostDriver.hpp"
#include "target/Processor.hpp"
#include "zx/Array.hpp"

namespace {

using hostbench::Fixture;
using Array = kelvo::driver::Array;
using Clock = std::chrono::steady_clock;

void BM_HostGetAgainstNativeGet(benchmark::State& state) {
    long const n = state.range(0);
    Fixture fixture(n);
    Array const className(zxCreateString_UTF16(u"Processor"));
    double native = 0;
    double hosted = 0;
    for (auto _ : state) {
        auto const t0 = Clock::now();
        auto objects = fixture.repository->get(target::Processor::metaClass());
        benchmark::DoNotOptimize(objects.data());
        auto const t1 = Clock::now();
        {
            Array const result = kelvo::driver::call(fixture.host.get(), "get", {className.get()});
            if (zxGetNumberOfElements(result.get()) != static_cast<std::size_t>(n)) {
                state.SkipWithError("the host get lost objects");
            }
        }
        auto const t2 = Clock::now();
        native += std::chrono::duration<double, std::micro>(t1 - t0).count();
        hosted += std::chrono::duration<double, std::micro>(t2 - t1).count();
    }
    double const rounds = static_cast<double>(state.iterations());
    state.counters["native_us"] = native / rounds;
    state.counters["host_us"] = hosted / rounds;
    state.counters["ratio"] = hosted / native;
    state.counters["host_ns_per_object"] = hosted * 1000 / rounds / static_cast<double>(n);
}
BENCHMARK(BM_HostGetAgainstNativeGet)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
