#!/usr/bin/env python3
"""CPU time of qvserverd's socket threads with many users, idle and under traffic.

Starts a server on a fresh database, signs users on with one or more qvload processes (each on
qvload's own spread of loopback source addresses), and samples /proc for the threads named "qvserverd io" over a
window while every user is idle and over one during the traffic phase. Prints each socket
thread's CPU share (100 % is one core) in both windows and the generators' RESULT lines.

  bench/server/socket_cpu.py --bin build/bin --users 10000 --rate 500
  bench/server/socket_cpu.py --bin build/bin --users 19800 --generators 2 --rate 0
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

TICK = os.sysconf("SC_CLK_TCK")


def thread_ticks(pid):
    """{thread id: (name, user+system ticks)} of a process."""
    out = {}
    for tid in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{tid}/stat") as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1 : stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2 :].split()
        out[tid] = (name, int(fields[11]) + int(fields[12]))
    return out


def sample(pid, start, end):
    """CPU share of each of the process's threads between two moments (time.monotonic)."""
    time.sleep(max(0.0, start - time.monotonic()))
    before = thread_ticks(pid)
    t0 = time.monotonic()
    time.sleep(max(0.1, end - t0))
    after = thread_ticks(pid)
    seconds = time.monotonic() - t0
    shares = []
    for tid, (name, ticks) in after.items():
        if tid in before:
            shares.append((name, 100.0 * (ticks - before[tid][1]) / TICK / seconds))
    return shares, seconds


def report(label, shares, seconds):
    io = [s for n, s in shares if n == "qvserverd io"]
    main = [s for n, s in shares if n == "qvserverd"]
    print(
        f"{label} ({seconds:.1f} s): socket threads "
        + ", ".join(f"{s:.1f} %" for s in io)
        + (f"; server thread {main[0]:.1f} %" if main else "")
    )


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True, help="folder with qvserverd and qvload")
    ap.add_argument("--server-bin", help="qvserverd folder when it is not --bin")
    ap.add_argument("--users", type=int, default=10000)
    ap.add_argument("--generators", type=int, default=1)
    ap.add_argument("--rate", type=float, default=500)
    ap.add_argument("--hold", type=float, default=20, help="idle seconds after set-up")
    ap.add_argument("--seconds", type=float, default=20, help="traffic seconds")
    ap.add_argument("--io-threads", type=int, default=2)
    args = ap.parse_args()

    server_bin = os.path.join(args.server_bin or args.bin, "qvserverd")
    qvload = os.path.join(args.bin, "qvload")
    work = tempfile.mkdtemp(prefix="qvcpu-")
    server = subprocess.Popen(
        [server_bin, "--port", "0", "--web-port", "0", "--database", f"{work}/db.sqlite",
         "--pwhash-cost", "min", "--rate", "100000", "--burst", "100000",
         "--io-threads", str(args.io_threads), "--config", "/dev/null"],
        stdout=subprocess.PIPE, text=True)
    port = None
    for line in server.stdout:
        m = re.match(r"listening on .*:(\d+)", line)
        if m:
            port = m.group(1)
            break
    if not port:
        sys.exit("server did not start")

    gens = []
    per = args.users // args.generators
    for g in range(args.generators):
        gens.append(subprocess.Popen(
            [qvload, "--port", port, "--users", str(per), "--rate", str(args.rate / args.generators),
             "--seconds", str(args.seconds), "--threads", "4", "--hold", str(args.hold),
             "--server-pid", str(server.pid), "--prefix", f"g{g}x"],
            stdout=subprocess.PIPE, text=True))

    # Every generator holds its users idle from its "holding" line for --hold seconds, then
    # sends for --seconds: the windows are where all of them are in the same phase.
    held = []
    outputs = [[] for _ in gens]
    for i, gen in enumerate(gens):
        for line in gen.stdout:
            outputs[i].append(line)
            if line.startswith("holding"):
                held.append(time.monotonic())
                break
        else:
            sys.exit("generator ended before holding: " + "".join(outputs[i]))
    first, last = min(held), max(held)
    if last + 3 < first + args.hold - 2:
        report("idle", *sample(server.pid, last + 3, first + args.hold - 2))
    else:
        print("idle window too short for the generators' spread; raise --hold")
    if args.rate > 0:
        start, end = last + args.hold + 2, first + args.hold + args.seconds - 2
        if start < end:
            report("traffic", *sample(server.pid, start, end))
    for i, gen in enumerate(gens):
        rest, _ = gen.communicate()
        outputs[i].append(rest)
        for line in "".join(outputs[i]).splitlines():
            if line.startswith(("RESULT", "signed on", "sent ")):
                print(f"generator {i}: {line}")
    server.terminate()
    server.wait()


if __name__ == "__main__":
    main()
