#!/usr/bin/env bash
# Installs what the build needs, builds the example program and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset normal >/dev/null
cmake --build --preset normal --target repository_example
build/normal/examples/repository_example
