#!/usr/bin/env bash
# Installs what the build needs, builds the example programs and runs them: the native one,
# then the one that plays host code.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset normal >/dev/null
cmake --build --preset normal --target repository_example host_example
build/normal/examples/repository_example
build/normal/examples/host_example
