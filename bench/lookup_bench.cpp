// get(Class, id) through the repository as the process builds it, by identifier, by alias and for
// a missing identifier, against a hashed map of the same identifiers; and many reader threads
// against one. Identifiers are asked in another letter case than they are stored.
#include <benchmark/benchmark.h>

#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "support/Ratios.hpp"
#include "support/Repository.hpp"

namespace {

using bench::GeneratedRepository;

constexpr long probes = 1000;

// Probe identifiers spread over the whole layer.
std::vector<std::u16string> probeIds(long n, std::u16string (*id)(long)) {
    std::vector<std::u16string> ids;
    auto const processors = bench::processorsAmong(n);
    for (long k = 0; k < probes; ++k) {
        // Every tenth processor has an alias.
        auto text = id((k * 7919) % processors / 10 * 10);
        for (auto& c : text) {
            if (c >= u'a' && c <= u'z') {
                c = static_cast<char16_t>(c - (u'a' - u'A'));
            }
        }
        ids.push_back(text);
    }
    return ids;
}

std::u16string missingId(long i) {
    return bench::processorId(i) + u" missing";
}

GeneratedRepository& repositoryOf(long n) {
    static std::map<long, std::unique_ptr<GeneratedRepository>> made;
    auto& entry = made[n];
    if (!entry) {
        entry = std::make_unique<GeneratedRepository>(n);
    }
    return *entry;
}

void lookups(benchmark::State& state, std::u16string (*id)(long)) {
    auto const n = state.range(0);
    auto& generated = repositoryOf(n);
    auto const ids = probeIds(n, id);
    auto const cls = target::Processor::metaClass();
    for (auto _ : state) {
        for (auto const& text : ids) {
            benchmark::DoNotOptimize(generated.repository->get(cls, text));
        }
    }
    state.SetItemsProcessed(state.iterations() * probes);
}

void BM_GetById(benchmark::State& state) {
    lookups(state, bench::processorId);
}
void BM_GetByAlias(benchmark::State& state) {
    lookups(state, bench::aliasId);
}
void BM_GetMissing(benchmark::State& state) {
    lookups(state, missingId);
}

// The floor: the same identifiers in a hashed map of as many identifiers as the layer holds.
void BM_UnorderedMap(benchmark::State& state) {
    auto const n = state.range(0);
    std::unordered_map<std::u16string, long> map;
    for (long i = 0; i < n; ++i) {
        map.emplace(bench::processorId(i), i);
    }
    auto const ids = probeIds(n, bench::processorId);
    for (auto _ : state) {
        for (auto const& text : ids) {
            benchmark::DoNotOptimize(map.find(text));
        }
    }
    state.SetItemsProcessed(state.iterations() * probes);
}

// Each benchmark thread does gets at once; real time per iteration counts the iterations of all
// threads, so one thread's figure over eight's is the gain in throughput. The threads live for the
// whole run, so their start and the waking of idle cores stay out of the figure.
void BM_ReaderThreads(benchmark::State& state) {
    long const n = 100000;
    static auto& generated = repositoryOf(n);
    static auto const ids = probeIds(n, bench::processorId);
    auto const cls = target::Processor::metaClass();
    auto const t = state.thread_index();
    int r = 0;
    for (auto _ : state) {
        auto const& text = ids[static_cast<std::size_t>((r++ * 131 + t * 17) % probes)];
        for (int k = 0; k < 25; ++k) {
            benchmark::DoNotOptimize(generated.repository->get(cls, text));
        }
    }
}

// The machine's own scaling: the same threads doing as many lookups in a hashed map.
void BM_MapReaderThreads(benchmark::State& state) {
    long const n = 100000;
    static auto const map = [] {
        std::unordered_map<std::u16string, long> made;
        for (long i = 0; i < n; ++i) {
            made.emplace(bench::processorId(i), i);
        }
        return made;
    }();
    static auto const ids = probeIds(n, bench::processorId);
    auto const t = state.thread_index();
    int r = 0;
    for (auto _ : state) {
        auto const& text = ids[static_cast<std::size_t>((r++ * 131 + t * 17) % probes)];
        for (int k = 0; k < 25 * 20; ++k) {
            benchmark::DoNotOptimize(map.find(text));
        }
    }
}

BENCHMARK(BM_GetById)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetByAlias)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetMissing)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UnorderedMap)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ReaderThreads)->Threads(1)->Threads(8)->UseRealTime()->MinTime(0.5);
BENCHMARK(BM_MapReaderThreads)->Threads(1)->Threads(8)->UseRealTime()->MinTime(0.5);

}  // namespace

int main(int argc, char** argv) {
    std::vector<bench::Ratio> ratios;
    for (auto const* kind : {"GetById", "GetByAlias", "GetMissing"}) {
        std::string const name = std::string("BM_") + kind;
        ratios.push_back({name + " 100k / 1k", name + "/100000", name + "/1000", 2});
        for (auto const* size : {"1000", "10000", "100000"}) {
            ratios.push_back({name + "/" + size + " / unordered_map", name + "/" + size,
                              std::string("BM_UnorderedMap/") + size, 20});
        }
    }
    // Throughput of 8 threads over 1.
    ratios.push_back({"8 reader threads / 1, throughput",
                      "BM_ReaderThreads/min_time:0.500/real_time/threads:1",
                      "BM_ReaderThreads/min_time:0.500/real_time/threads:8", 6, true});
    ratios.push_back({"the machine now: 8 threads / 1 over a hashed map, throughput",
                      "BM_MapReaderThreads/min_time:0.500/real_time/threads:1",
                      "BM_MapReaderThreads/min_time:0.500/real_time/threads:8", 6, true});
    return bench::runAndPrint(argc, argv, ratios);
}
