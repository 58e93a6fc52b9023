#!/usr/bin/env bash
# The main job: installs what is missing, builds, starts a local qvserverd when nothing answers
# on the message port, and starts the client against it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

build=${QV_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF
cmake --build "$build" --parallel "$(nproc)"

host=localhost
port=${QV_PORT:-1111}
server_pid=""
if [ -x "$build/bin/qvserverd" ] && ! (exec 3<>"/dev/tcp/$host/$port") 2>/dev/null; then
    echo "Starting qvserverd on $host:$port"
    "$build/bin/qvserverd" --port "$port" --web-port "${QV_WEB_PORT:-0}" &
    server_pid=$!
    for _ in $(seq 50); do
        (exec 3<>"/dev/tcp/$host/$port") 2>/dev/null && break
        sleep 0.1
    done
fi
cleanup() { [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true; }
trap cleanup EXIT

"$build/bin/quorvantis" "$@"
