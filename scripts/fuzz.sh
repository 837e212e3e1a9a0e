#!/usr/bin/env bash
# Builds the fuzz target of the data-file reader with clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build/fuzz (the presets' compiler is left alone) and runs it from
# the seeds for the given number of seconds (default 60). The corpus grows in build/fuzz/corpus;
# a crashing input is kept in build/fuzz/findings and fails the script.
#   scripts/fuzz.sh [seconds]        (FUZZ_BUILD_JOBS limits the build's parallel jobs)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
build=build/fuzz
cmake -S . -B "${build}" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++-14 \
    -DVARNOCK_FUZZ=ON \
    -DVARNOCK_SANITIZE="address;undefined" \
    -DVARNOCK_BENCHMARKS=OFF
cmake --build "${build}" -j "${FUZZ_BUILD_JOBS:-$(nproc)}" --target xml_read_fuzzer

mkdir -p "${build}/corpus" "${build}/findings"
ASAN_OPTIONS=abort_on_error=1:detect_leaks=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "${build}/tests/fuzz/xml_read_fuzzer" \
    -max_total_time="${seconds}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="${build}/findings/" \
    "${build}/corpus" tests/fuzz/seeds
