// Adds through the repository as the process builds it, into the session layer: processors with
// their language implementations added one by one, and one board referring to n new processors
// added in one call. Every add looks each object of its graph up in every layer.
#include <benchmark/benchmark.h>

#include <vector>

#include "support/QuietOptions.hpp"
#include "support/Ratios.hpp"
#include "support/Repository.hpp"

namespace {

using bench::DataSource;
using bench::GeneratedRepository;

// Each iteration starts from a newly generated repository, so no add meets processors left by an
// earlier one. With n = 1000 the timed part makes 1000 separate add calls.
void BM_AddOneByOne(benchmark::State& state) {
    auto const n = state.range(0);
    for (auto _ : state) {
        GeneratedRepository generated(0);
        // The processors are built in a scratch model of their own, outside the timed lambda, so
        // the cost of making them stays out of the figure.
        auto const scratch = support::newModel();
        std::vector<target::Object> processors;
        for (long i = 0; i < n; ++i) {
            processors.push_back(bench::makeProcessor(scratch, i));
        }
        auto const options = support::quietTo(DataSource::Session);
        state.SetIterationTime(bench::secondsOf([&] {
            for (auto const& processor : processors) {
                benchmark::DoNotOptimize(generated.repository->add({processor}, options));
            }
        }));
    }
}

// Here the timed part is a single add whose list names only the board; the processors are reached
// through its references.
void BM_AddBoardOfNewProcessors(benchmark::State& state) {
    auto const n = state.range(0);
    for (auto _ : state) {
        GeneratedRepository generated(0);
        auto const scratch = support::newModel();
        target::Board board(
            bench::makeObject(scratch, target::Board::metaClass(), u"Board of everything"));
        for (long i = 0; i < n; ++i) {
            board->getProcessorsMutable().append(bench::makeProcessor(scratch, i));
        }
        auto const options = support::quietTo(DataSource::Session);
        state.SetIterationTime(bench::secondsOf(
            [&] { benchmark::DoNotOptimize(generated.repository->add({board}, options)); }));
    }
}

// UseManualTime makes the library report the seconds given to SetIterationTime, and it also puts
// the manual_time suffix on the benchmark's name.
BENCHMARK(BM_AddOneByOne)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AddBoardOfNewProcessors)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // These names must match the registered ones exactly, so a change to a function name, an Arg
    // or UseManualTime has to be repeated here. Each pair compares ten times as many objects with
    // the smaller size: linear cost gives a ratio near 10, quadratic cost one near 100.
    return bench::runAndPrint(
        argc, argv,
        {{"add 10k one by one / add 1k one by one", "BM_AddOneByOne/10000/manual_time",
          "BM_AddOneByOne/1000/manual_time", 12},
         {"one board of 10k new processors / of 1k", "BM_AddBoardOfNewProcessors/10000/manual_time",
          "BM_AddBoardOfNewProcessors/1000/manual_time", 12},
         {"one board of 100k new processors / of 10k",
          "BM_AddBoardOfNewProcessors/100000/manual_time",
          "BM_AddBoardOfNewProcessors/10000/manual_time", 12}});
}
