#!/usr/bin/env bash
# A whole cluster on this machine, for trying it out: a throw-away PostgreSQL cluster in a
# temporary folder (reachable only through its unix socket there), a NATS cluster of three
# servers and three qvserverd nodes on loopback ports, each node on its own NATS server with
# the other two to fall back on. Prints the nodes' addresses and stops everything on Ctrl+C.
# Run as root, PostgreSQL runs as the user "nobody".
#
#   QV_BUILD_DIR   build folder (default: build)
#   QV_PORT        message port of the first node (default 11111; the others follow it)
#   QV_NATS_PORT   client port of the first NATS server (default 14222; routes at +2000)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh

build=${QV_BUILD_DIR:-build}
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" --parallel "$(nproc)" --target qvserverd
qvserverd=$(realpath "$build/bin/qvserverd")

pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$pgbin" ] || [ ! -x "$pgbin/initdb" ]; then
    echo "PostgreSQL is not installed (no initdb under /usr/lib/postgresql)." >&2
    exit 1
fi
nats=$(command -v nats-server || echo /usr/sbin/nats-server)

port=${QV_PORT:-11111}
natsPort=${QV_NATS_PORT:-14222}
dir=$(mktemp -d -t qvcluster.XXXXXX)
pids=()

as_pg() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u nobody -- "$@"
    else
        "$@"
    fi
}

cleanup() {
    trap - INT TERM EXIT
    echo
    echo "Stopping the cluster..."
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[$i]}" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    as_pg "$pgbin/pg_ctl" -D "$dir/pg" -m immediate stop >/dev/null 2>&1 || true
    rm -rf "$dir"
}
trap cleanup INT TERM EXIT

# PostgreSQL: no TCP listener, its socket in the temporary folder.
[ "$(id -u)" -eq 0 ] && chown nobody "$dir"
as_pg "$pgbin/initdb" -D "$dir/pg" -U qv -A trust -E UTF8 --locale=C --no-sync >"$dir/initdb.log"
as_pg "$pgbin/pg_ctl" -D "$dir/pg" -l "$dir/postgres.log" -w \
    -o "-k $dir -p 5432 -c listen_addresses=''" start >/dev/null
as_pg "$pgbin/createdb" -h "$dir" -p 5432 -U qv qv
database="postgresql:///qv?host=$dir&port=5432&user=qv"

: >"$dir/none.conf" # no config file of the user's own

# NATS: three servers routed to each other.
routes=()
for i in 0 1 2; do routes+=("nats://127.0.0.1:$((natsPort + 2000 + i))"); done
natsUrls=()
for i in 0 1 2; do natsUrls+=("nats://127.0.0.1:$((natsPort + i))"); done
for i in 0 1 2; do
    others=$(printf '%s\n' "${routes[@]}" | grep -v ":$((natsPort + 2000 + i))\$" | paste -sd, -)
    "$nats" -a 127.0.0.1 -p $((natsPort + i)) -n "qv-nats-$i" --cluster_name qv \
        --cluster "nats://127.0.0.1:$((natsPort + 2000 + i))" --routes "$others" \
        >"$dir/nats-$i.log" 2>&1 &
    pids+=($!)
done

# The nodes: each on its own NATS server first, the others listed for when it goes.
for i in 0 1 2; do
    list="${natsUrls[$i]}"
    for j in 0 1 2; do [ "$j" -ne "$i" ] && list="$list,${natsUrls[$j]}"; done
    "$qvserverd" --listen 127.0.0.1 --port $((port + i)) --web-port 0 \
        --database "$database" --cluster "$list" \
        --config "$dir/none.conf" >"$dir/node-$i.log" 2>&1 &
    pids+=($!)
done

# Each node says where it listens once it is ready.
for i in 0 1 2; do
    for _ in $(seq 1 100); do
        grep -q "listening on" "$dir/node-$i.log" 2>/dev/null && break
        if ! kill -0 "${pids[$((3 + i))]}" 2>/dev/null; then
            echo "Node $((i + 1)) did not start:" >&2
            cat "$dir/node-$i.log" >&2
            exit 1
        fi
        sleep 0.1
    done
done

echo "PostgreSQL: $database"
echo "NATS:       ${natsUrls[*]}"
for i in 0 1 2; do
    echo "Node $((i + 1)):     127.0.0.1:$((port + i))   (log: $dir/node-$i.log)"
done
echo "Press Ctrl+C to stop them all."
wait
