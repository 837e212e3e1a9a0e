// The first createTargetRepository of a process over an installation file of n objects (the
// only data file), against pugixml parsing the same file, first in a fresh process and again in a
// warm one; and the heap the loaded layer holds,
// its index included, against pugixml's document of the same file. Each first use runs in a fresh
// child process, as the process-wide layers are built once per process.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <pugixml.hpp>

#include <string>
#include <vector>

#include "services/ZorbelRoot.hpp"
#include "settings/core/PreferencesDirectory.hpp"
#include "support/DataFiles.hpp"
#include "support/Ratios.hpp"
#include "target/Processor.hpp"
#include "varnock/repository/createTargetRepository.hpp"

namespace {

using bench::DataFiles;

std::size_t heapInUse() {
    auto const info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

// In the child: points the host locations at the generated installation and makes the first
// repository; one lookup makes sure the layer's index is built as well.
void firstRepository(long n) {
    auto& files = DataFiles::get();
    svSetZorbelRoot(files.root(n).string());
    settings::core::setPreferencesDirectoryUStr(files.preferences().u16string());
    auto repository = varnock::repository::createTargetRepository(false);
    if (!repository->get(target::Processor::metaClass(),
                         bench::processorId(bench::processorsAmong(n) - 1))) {
        throw std::runtime_error("the installation was not loaded");
    }
}

void BM_FirstCreateTargetRepository(benchmark::State& state) {
    auto const n = state.range(0);
    DataFiles::get().installFile(n);
    for (auto _ : state) {
        state.SetIterationTime(
            bench::inChild([n] { return bench::secondsOf([n] { firstRepository(n); }); }));
    }
}

void BM_PugixmlParse(benchmark::State& state) {
    auto const path = DataFiles::get().installFile(state.range(0));
    for (auto _ : state) {
        pugi::xml_document document;
        if (!document.load_file(path.c_str())) {
            state.SkipWithError("pugixml could not parse the file");
        }
        benchmark::DoNotOptimize(document);
    }
}

// The like-for-like floor of a first use: pugixml's first parse of the file in a fresh process,
// whose memory is as new to it as the layer's is to the first repository.
void BM_PugixmlFirstParse(benchmark::State& state) {
    auto const path = DataFiles::get().installFile(state.range(0));
    for (auto _ : state) {
        state.SetIterationTime(bench::inChild([&path] {
            return bench::secondsOf([&path] {
                pugi::xml_document document;
                if (!document.load_file(path.c_str())) {
                    throw std::runtime_error("pugixml could not parse the file");
                }
                benchmark::DoNotOptimize(document);
            });
        }));
    }
}

// Bytes in use, reported as seconds so that the ratios compare them.
void BM_HeapOfLoadedLayer(benchmark::State& state) {
    auto const n = state.range(0);
    DataFiles::get().installFile(n);
    for (auto _ : state) {
        state.SetIterationTime(bench::inChild([n] {
            ::malloc_trim(0);
            auto const before = heapInUse();
            firstRepository(n);
            return static_cast<double>(heapInUse() - before) * 1e-9;
        }));
    }
    state.counters["MiB"] = 0;
}

void BM_HeapOfPugixmlDocument(benchmark::State& state) {
    auto const path = DataFiles::get().installFile(state.range(0));
    for (auto _ : state) {
        state.SetIterationTime(bench::inChild([&path] {
            ::malloc_trim(0);
            auto const before = heapInUse();
            pugi::xml_document document;
            document.load_file(path.c_str());
            return static_cast<double>(heapInUse() - before) * 1e-9;
        }));
    }
}

BENCHMARK(BM_FirstCreateTargetRepository)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlParse)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlFirstParse)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HeapOfLoadedLayer)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_HeapOfPugixmlDocument)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    std::string const load = "BM_FirstCreateTargetRepository/";
    std::vector<bench::Ratio> ratios{
        {"first createTargetRepository 10k / 1k", load + "10000/iterations:1/manual_time",
         load + "1000/iterations:1/manual_time", 12},
        {"first createTargetRepository 100k / 10k", load + "100000/iterations:1/manual_time",
         load + "10000/iterations:1/manual_time", 12}};
    for (auto const* size : {"1000", "10000", "100000"}) {
        std::string const first = load + size + "/iterations:1/manual_time";
        ratios.push_back(
            {std::string("first createTargetRepository / pugixml first parse, ") + size, first,
             std::string("BM_PugixmlFirstParse/") + size + "/iterations:1/manual_time", 5});
        ratios.push_back(
            {std::string("first createTargetRepository / pugixml parse again, ") + size, first,
             std::string("BM_PugixmlParse/") + size, 5});
    }
    ratios.push_back({"heap of the loaded 100k layer / pugixml document",
                      "BM_HeapOfLoadedLayer/100000/iterations:1/manual_time",
                      "BM_HeapOfPugixmlDocument/100000/iterations:1/manual_time", 2});
    return bench::runAndPrint(argc, argv, ratios);
}
