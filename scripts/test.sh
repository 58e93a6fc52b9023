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
summary=$(mktemp)
trap 'rm -f "$summary"' EXIT
ctest --test-dir "$build" --output-on-failure --parallel "$jobs" --timeout 600 | tee "$summary"

fuzz_seconds=${QV_FUZZ_SECONDS:-20}
if [ "$fuzz_seconds" -gt 0 ] && command -v clang++ >/dev/null 2>&1 && [ -x scripts/fuzz.sh ]; then
    bash scripts/fuzz.sh "$fuzz_seconds"
fi

# Repeat the suite's count last, after the fuzz output, so the closing line tells the result.
if line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$summary"); then
    failed=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$line")
    total=$(sed -E 's/.*out of ([0-9]+).*/\1/' <<<"$line")
    echo "ctest: $((total - failed)) passed, $failed failed"
fi
