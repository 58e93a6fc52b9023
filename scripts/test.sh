#!/usr/bin/env bash
# Installs what is missing, configures, builds and runs the whole test suite.
# QV_BUILD_DIR picks the build folder (default: build); QV_FUZZ_SECONDS the time per fuzz
# target (default 20; 0 skips fuzzing).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

build=${QV_BUILD_DIR:-build}
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --parallel "$jobs"
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 600

fuzz_seconds=${QV_FUZZ_SECONDS:-20}
if [ "$fuzz_seconds" -gt 0 ] && command -v clang++ >/dev/null 2>&1 && [ -x scripts/fuzz.sh ]; then
    bash scripts/fuzz.sh "$fuzz_seconds"
fi
