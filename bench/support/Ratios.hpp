#pragma once

// Figures as ratios measured in one run: the benchmarks record their times by name, and after the
// run each figure prints as the ratio of two of them beside the bound it must keep.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

// Seconds per iteration (or any other figure) recorded by name.
inline std::map<std::string, double>& figures() {
    static std::map<std::string, double> recorded;
    return recorded;
}

// Of repeated runs under one name the fastest stays, the one least disturbed by the machine.
inline void record(std::string const& name, double value) {
    auto [at, fresh] = figures().try_emplace(name, value);
    if (!fresh && value < at->second) {
        at->second = value;
    }
}

struct Ratio {
    std::string figure;
    std::string numerator;
    std::string denominator;
    double bound;
    bool atLeast = false;  // the ratio must reach the bound rather than stay below it
    double scale = 1;      // the ratio is numerator / denominator * scale
};

// Records each run's real time per iteration under the run's name.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(std::vector<Run> const& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (auto const& run : runs) {
            if (run.iterations > 0 && !run.error_occurred) {
                record(run.benchmark_name(),
                       run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit));
            }
        }
    }
};

// Runs the benchmarks, each `repetitions` times unless the command line says otherwise, and prints
// the ratios.
inline int runAndPrint(int argc, char** argv, std::vector<Ratio> const& ratios,
                       int repetitions = 3) {
    std::vector<char*> arguments(argv, argv + argc);
    std::string repeat = "--benchmark_repetitions=" + std::to_string(repetitions);
    bool given = false;
    for (auto const* argument : arguments) {
        given = given || std::string_view(argument).starts_with("--benchmark_repetitions");
    }
    if (!given) {
        arguments.insert(arguments.begin() + 1, repeat.data());
    }
    argc = static_cast<int>(arguments.size());
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("\n%-64s %10s %10s %s\n", "figure", "ratio", "bound", "");
    int failed = 0;
    for (auto const& ratio : ratios) {
        auto const& all = figures();
        auto const n = all.find(ratio.numerator);
        auto const d = all.find(ratio.denominator);
        if (n == all.end() || d == all.end() || d->second <= 0) {
            std::printf("%-64s %10s %10s (not run)\n", ratio.figure.c_str(), "-", "-");
            continue;
        }
        double const value = n->second / d->second * ratio.scale;
        bool const kept = ratio.atLeast ? value >= ratio.bound : value <= ratio.bound;
        failed += kept ? 0 : 1;
        std::printf("%-64s %10.2f %9s%.1f %s\n", ratio.figure.c_str(), value,
                    ratio.atLeast ? ">=" : "<=", ratio.bound, kept ? "ok" : "MISSED");
    }
    return failed == 0 ? 0 : 2;
}

// Wall-clock seconds of one call.
template <class F>
double secondsOf(F&& call) {
    auto const start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace bench
