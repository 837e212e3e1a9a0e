#!/usr/bin/env bash
# Installs what the build needs, then builds and tests every configuration:
# the normal build, AddressSanitizer + UndefinedBehaviorSanitizer, and
# ThreadSanitizer for the tests labelled "threads". Warnings are errors.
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

run_preset normal
run_preset sanitize
run_preset tsan -L threads

echo "=== fuzz ==="
bash scripts/fuzz.sh 60
