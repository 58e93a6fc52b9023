#!/usr/bin/env bash
# The main job: installs what is missing, builds what changed, starts a local qvserverd when
# nothing answers on the message port, and starts the client with --server pointing at it, so
# the client looks for no other server and its settings are left as they are. The server
# started here stops when the client ends; one that was already running is left alone.
#
# It builds in the same folder as scripts/test.sh (configured the same way when it is new), so
# a run after the tests only links what changed.
#
#   QV_BUILD_DIR   build folder (default: build, the folder of scripts/test.sh)
#   QV_PORT        message port to serve and to connect to (default 1111)
#   QV_WEB_PORT    port of the guide and help pages of a server started here (default: off)
#   QV_DATABASE    database of a server started here
#                  (default: ${XDG_DATA_HOME:-~/.local/share}/qvserverd/qvserverd.db)
# Any arguments are passed on to the client (see quorvantis --help), after --server, so a
# --server of your own wins; --profile DIR keeps a second client's settings apart.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

build=${QV_BUILD_DIR:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --parallel "$(nproc)" --target quorvantis qvserverd

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: start the client from a desktop session (or set DISPLAY)." >&2
    exit 1
fi

host=localhost
port=${QV_PORT:-1111}
database=${QV_DATABASE:-${XDG_DATA_HOME:-$HOME/.local/share}/qvserverd/qvserverd.db}
answers() { (exec 3<>"/dev/tcp/$host/$port") 2>/dev/null; }

# Where the client keeps its settings: the --profile folder when one is given.
profile=""
previous=""
for arg in "$@"; do
    case "$arg" in
    --profile=*) profile=${arg#--profile=} ;;
    esac
    [ "$previous" = "--profile" ] && profile=$arg
    previous=$arg
done
if [ -n "$profile" ]; then
    settings="$(cd "$profile" 2>/dev/null && pwd || echo "$profile")/Quorvantis/Quorvantis.ini"
else
    settings="${XDG_CONFIG_HOME:-$HOME/.config}/Quorvantis/Quorvantis.ini"
fi

server_pid=""
cleanup() {
    if [ -n "$server_pid" ]; then
        kill "$server_pid" 2>/dev/null || true
        wait "$server_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

if answers; then
    echo "A server answers on $host:$port; using it (its database is wherever it was started with)."
else
    echo "Starting qvserverd on $host:$port"
    mkdir -p "$(dirname "$database")"
    "$build/bin/qvserverd" --listen 127.0.0.1 --port "$port" --web-port "${QV_WEB_PORT:-0}" \
        --database "$database" &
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
    echo "Server database: $database"
fi
echo "Client settings: $settings"

"$build/bin/quorvantis" --server "$host:$port" "$@"
