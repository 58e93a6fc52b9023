#!/usr/bin/env bash
# The main job: installs what is missing, builds what changed, starts a local qvserverd when
# nothing answers on the message port, and starts the client, which finds that server through
# its probe of the public host (localhost unless the build says otherwise). The server started
# here stops when the client ends; one that was already running is left alone.
#
#   QV_BUILD_DIR   build folder (default: build-run)
#   QV_PORT        message port to probe and serve (default 1111)
#   QV_WEB_PORT    port of the guide and help pages of a server started here (default: off)
# Any arguments are passed on to the client.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

build=${QV_BUILD_DIR:-build-run}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF
fi
cmake --build "$build" --parallel "$(nproc)" --target quorvantis qvserverd

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: start the client from a desktop session (or set DISPLAY)." >&2
    exit 1
fi

host=localhost
port=${QV_PORT:-1111}
answers() { (exec 3<>"/dev/tcp/$host/$port") 2>/dev/null; }

server_pid=""
cleanup() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

if answers; then
    echo "A server answers on $host:$port; using it."
else
    echo "Starting qvserverd on $host:$port"
    "$build/bin/qvserverd" --listen 127.0.0.1 --port "$port" --web-port "${QV_WEB_PORT:-0}" &
    server_pid=$!
    for _ in $(seq 100); do
        answers && break
        if ! kill -0 "$server_pid" 2>/dev/null; then
            echo "qvserverd did not start." >&2
            server_pid=""
            exit 1
        fi
        sleep 0.1
    done
    if ! answers; then
        echo "qvserverd does not answer on $host:$port." >&2
        exit 1
    fi
fi

"$build/bin/quorvantis" "$@"
