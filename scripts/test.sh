#!/usr/bin/env bash
# Installs what the build needs, then builds and tests every configuration:
# the normal build, AddressSanitizer + UndefinedBehaviorSanitizer, and
# ThreadSanitizer for the tests labelled "threads". Warnings are errors.
# After the normal build the package is installed into a scratch prefix and an
# outside project (examples/consumer) is built and run against it alone.
# Last, the fuzz target of the data-file reader runs for a minute.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
run_preset() {
    local preset=$1
    shift
    echo "=== ${preset} ==="
    cmake --preset "${preset}" -DVARNOCK_WERROR=ON
    cmake --build --preset "${preset}" -j "${jobs}"
    ctest --preset "${preset}" -j "${jobs}" --timeout 900 "$@"
}

run_package() (
    echo "=== package ==="
    scratch=$(mktemp -d)
    trap 'rm -rf "${scratch}"' EXIT
    cmake --install build/normal --prefix "${scratch}/prefix"
    bash scripts/check_package.sh "${scratch}/prefix"
    cmake -S examples/consumer -B "${scratch}/consumer" -G Ninja \
        -DCMAKE_PREFIX_PATH="${scratch}/prefix" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Wpedantic -Werror"
    cmake --build "${scratch}/consumer"
    "${scratch}/consumer/consumer"
)

run_preset normal
run_package
run_preset sanitize
run_preset tsan -L threads

echo "=== fuzz ==="
bash scripts/fuzz.sh 60
