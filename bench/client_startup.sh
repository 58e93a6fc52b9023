#!/usr/bin/env bash
# Client start-up and memory, as docs/PERFORMANCE.md reports them:
#   - the time from launch to the first mapped window (median of 5, fresh config home each);
#   - the resident memory 10 s later, signed off (first start, welcome dialog up) and signed on.
# Runs on its own X server (Xvfb) with a qvserverd of the build on a free port.
# Needs Xvfb, xwininfo, xdotool and python3.   Usage: bench/client_startup.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
bin="$build/bin"
work=$(mktemp -d)
display=:98
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xwininfo -root >/dev/null 2>&1 && break; sleep 0.1; done

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"$bin/qvserverd" --port "$port" --web-port 0 --pwhash-cost min \
    --database "$work/server.db" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 50); do (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null && break; sleep 0.1; done

# The account the signed-on run uses.
email=bench@example.org
password=bench-pw
printf '%s\n' "{\"from\":\"\",\"to\":\"SERVER\",\"command\":\"REGISTER\",\"params\":[
  {\"type\":\"string\",\"value\":\"$email\"},{\"type\":\"string\",\"value\":\"Bench\"},
  {\"type\":\"string\",\"value\":\"$password\"},{\"type\":\"long\",\"value\":0},
  {\"type\":\"string\",\"value\":\"\"},{\"type\":\"string\",\"value\":\"\"},
  {\"type\":\"string\",\"value\":\"\"},{\"type\":\"string\",\"value\":\"\"},
  {\"type\":\"string\",\"value\":\"Male\"},{\"type\":\"string\",\"value\":\"\"},
  {\"type\":\"string\",\"value\":\"\"},{\"type\":\"string\",\"value\":\"\"}]}" |
    tr -d '\n' | "$bin/qvpacket" encode >"$work/register.bin"
python3 - "$port" "$work/register.bin" <<'EOF'
import socket, sys, time
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])))
s.sendall(open(sys.argv[2], "rb").read())
s.settimeout(10)
data = b""
while b"REGISTERRESPONSE" not in data.upper():
    chunk = s.recv(4096)
    if not chunk:
        break
    data += chunk
EOF

# A fresh config home; $2 = 1 for a first start, 0 for a configured client.
make_home() {
    local home=$1 first=$2
    mkdir -p "$home/Quorvantis"
    cat >"$home/Quorvantis/Quorvantis.ini" <<EOF
[Settings]
FirstTime=$first
UsePublic=0
DefaultServer=127.0.0.1
DefaultServerPort=$port
EOF
    [ "$first" = 1 ] && rm "$home/Quorvantis/Quorvantis.ini"
    return 0
}

# Whether the program's window of that title is mapped (Qt gives the title to a 1x1 window of
# its own too).
mapped() {
    local id
    id=$(xwininfo -root -tree 2>/dev/null | grep -F "\"$1\": (\"quorvantis\"" | awk '{print $1}' | head -1)
    [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'IsViewable'
}
rss_mib() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status"; }

times=()
for i in 1 2 3 4 5; do
    home="$work/home$i"
    make_home "$home" 1
    start=$(date +%s%N)
    XDG_CONFIG_HOME=$home "$bin/quorvantis" >/dev/null 2>&1 &
    pid=$!
    until mapped Quorvantis; do :; done
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
    if [ "$i" = 1 ]; then
        sleep 10
        echo "resident, signed off (first start, welcome dialog up): $(rss_mib $pid) MiB"
    fi
    kill "$pid"
    wait "$pid" 2>/dev/null || true
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n | tr '\n' ' ')
median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n 3p)
echo "launch to first mapped window, ms: $sorted(median $median)"

home="$work/signedon"
make_home "$home" 0
XDG_CONFIG_HOME=$home "$bin/quorvantis" >/dev/null 2>&1 &
pid=$!
until mapped "Quorvantis Login"; do sleep 0.05; done
win=$(xdotool search --onlyvisible --name "^Quorvantis Login$" | head -1)
xdotool windowfocus --sync "$win" 2>/dev/null || true
sleep 0.5
xdotool type --delay 5 "$email"
xdotool key Tab
xdotool type --delay 5 "$password"
xdotool key Return
for _ in $(seq 200); do
    mapped "Quorvantis Login" || break
    sleep 0.05
done
for _ in $(seq 100); do
    grep -q "User1=$email" "$home/Quorvantis/Quorvantis.ini" 2>/dev/null && break
    sleep 0.1
done
if ! grep -q "User1=$email" "$home/Quorvantis/Quorvantis.ini"; then
    echo "the client did not sign on" >&2
    exit 1
fi
sleep 10
echo "resident, signed on, 10 s after signing on: $(rss_mib $pid) MiB"
kill "$pid"
wait "$pid" 2>/dev/null || true
