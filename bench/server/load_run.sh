#!/bin/bash
# Starts qvserverd on a copy-free store and runs qvload against it RUNS times, printing each
# run's summary lines. Traffic stays on 127.0.0.0/8.
#   bench/server/load_run.sh BUILD DATABASE RUNS -- SERVER-OPTIONS -- QVLOAD-OPTIONS
# QVSERVERD=path runs another server binary against the same load (side-by-side runs).
# Example (a store filled by qvstorefill first):
#   bench/server/load_run.sh build /tmp/qv/db.sqlite 3 -- --pwhash-cost min -- \
#       --users 1000 --rate 20000 --seconds 10 --threads 8
set -euo pipefail
build=$1 db=$2 runs=$3
shift 3
[ "$1" = "--" ] && shift
server_opts=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do server_opts+=("$1"); shift; done
[ $# -gt 0 ] && shift
out=$(mktemp)
"${QVSERVERD:-$build/bin/qvserverd}" --port 0 --web-port 0 --database "$db" --rate 1000000 --burst 1000000 \
    --config /dev/null "${server_opts[@]}" >"$out" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -f "$out"' EXIT
for _ in $(seq 100); do grep -q listening "$out" && break; sleep 0.1; done
port=$(sed -n 's/.*listening on .*:\([0-9]*\).*/\1/p' "$out" | head -1)
echo "server pid $pid port $port; load $(cut -d' ' -f1-3 /proc/loadavg)"
for run in $(seq "$runs"); do
    echo "--- run $run"
    "$build/bin/qvload" --port "$port" --server-pid "$pid" --wal "$db-wal" "$@" |
        grep -E "signed on|reconnected|  failed|real sign-on|sent |relayed|write-ahead|server memory"
done
