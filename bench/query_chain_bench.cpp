// What a chain of n joins costs: natively, built as makePropertyQuery joins its conditions one
// after another, asked once and destroyed; and built through the host's "and" and "or" on
// Condition objects, each operand deleted once joined, then deleted. A join shares its operands
// rather than copying them, so the cost grows as n: the figures are the cost at 10,000 joins over
// that at 1,000 and at 100,000 over that at 10,000, which stay near 10.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "HostBenchSupport.hpp"
#include "kelvo/driver/HostDriver.hpp"
#include "support/Ratios.hpp"
#include "varnock/query/Condition.hpp"
#include "varnock/values/Variant.hpp"
#include "zx/Array.hpp"

namespace {

using Array = kelvo::driver::Array;
using Variant = varnock::utilities::types::Variant;
using Condition = varnock::repository::query::PointerCondition<Variant>;

void BM_NativeChain(benchmark::State& state) {
    long const n = state.range(0);
    Condition const yes([](Variant* value) { return value != nullptr; });
    Condition const notEmpty([](Variant* value) { return value->index() != 0; });
    Variant value = std::vector<int>{2};
    for (auto _ : state) {
        Condition chain = yes;
        for (long i = 1; i < n; ++i) {
            chain = chain & (i % 2 == 0 ? yes : notEmpty);
        }
        if (!chain(&value)) {
            state.SkipWithError("the chain said false");
        }
    }
}

void BM_HostChain(benchmark::State& state) {
    static hostbench::Fixture const module(0);
    long const n = state.range(0);
    Array const two(zxCreateDoubleScalar(2));
    Array const three(zxCreateDoubleScalar(3));
    for (auto _ : state) {
        Array chain = kelvo::driver::callFunction("targetrepository.query.isNot", {three.get()});
        for (long i = 1; i < n; ++i) {
            Array next = kelvo::driver::callFunction("targetrepository.query.is", {two.get()});
            Array joined =
                kelvo::driver::call(chain.get(), i % 2 == 0 ? "and" : "or", {next.get()});
            kelvo::driver::deleteObjects(chain.get());
            kelvo::driver::deleteObjects(next.get());
            chain = std::move(joined);
        }
        kelvo::driver::deleteObjects(chain.get());
    }
}

BENCHMARK(BM_NativeChain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostChain)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<bench::Ratio> ratios;
    for (auto const* kind : {"NativeChain", "HostChain"}) {
        std::string const name = std::string("BM_") + kind;
        ratios.push_back({name + " 10k joins / 1k", name + "/10000", name + "/1000", 12});
        ratios.push_back({name + " 100k joins / 10k", name + "/100000", name + "/10000", 12});
    }
    return bench::runAndPrint(argc, argv, ratios);
}
