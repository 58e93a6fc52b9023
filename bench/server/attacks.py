#!/usr/bin/env python3
"""Reruns the abuse cases against a fresh qvserverd each, with the server's defaults.

For each case: starts qvserverd on a new database (defaults, but for the extra options a case
names), runs the attack programs given for it at once (qvattack modes, qvload --guessers), each
of which stops by itself, then prints their output and the server's peak memory (VmHWM) and
the size of its database and its log. Everything runs on 127.0.0.0/8.

  bench/server/attacks.py --bin build/bin                 # every case
  bench/server/attacks.py --bin build/bin half find       # some of them
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time


def sources(first, count):
    """count loopback addresses from 127.0.first.1 on, as one comma-separated list."""
    return ",".join(f"127.0.{first + i // 250}.{1 + i % 250}" for i in range(count))


# name: (extra server options, [programs: (binary, arguments[, seconds to wait first])])
CASES = {
    "half": ([], [("qvattack", ["half", "--count", "30", "--seconds", "20"])]),
    "idle": ([], [("qvattack", ["idle", "--count", "5000", "--seconds", "40",
                                "--sources", "127.0.0.2,127.0.0.3,127.0.0.4,127.0.0.5,127.0.0.6"])]),
    # As many hostile connections as two processes of this container's 20 000 descriptors
    # hold, from 20 addresses each (the server keeps 1 024 unsigned ones per address).
    "idle20k": ([], [
        ("qvattack", ["idle", "--count", "10000", "--seconds", "45", "--prefix", "ia",
                      "--sources", sources(10, 20)]),
        ("qvattack", ["idle", "--count", "10000", "--seconds", "45", "--prefix", "ib",
                      "--sources", sources(20, 20)]),
    ]),
    "slowloris": ([], [("qvattack", ["slowloris", "--count", "500", "--seconds", "40"])]),
    "slowread": ([], [("qvattack", ["slowread", "--count", "100", "--seconds", "20",
                                    "--size", "60000"])]),
    "mailbox": ([], [("qvattack", ["mailbox", "--count", "400", "--size", "60000"])]),
    # Registering 20 000 users needs the cheap hash; the find does not hash.
    "find": (["--pwhash-cost", "min"],
             [("qvattack", ["find", "--users", "20000", "--count", "50", "--seconds", "20"])]),
    "find5k": (["--pwhash-cost", "min"],
               [("qvattack", ["find", "--users", "5000", "--count", "200", "--seconds", "10"])]),
    "find50": (["--pwhash-cost", "min"],
               [("qvattack", ["find", "--users", "20000", "--count", "20", "--connections", "50",
                              "--seconds", "30"])]),
    "prefs": ([], [("qvattack", ["prefs", "--count", "20", "--seconds", "15"])]),
    "fanout": ([], [("qvattack", ["fanout", "--count", "1000", "--size", "290000"])]),
    "guess": ([], [
        ("qvload", ["--users", "200", "--rate", "0", "--seconds", "1", "--threads", "2",
                    "--guessers", "4200", "--prefix", "g"]),
        # The probe starts once qvload's own users are signed on and its guessers go out.
        ("qvattack", ["probe", "--seconds", "30"], 10),
    ]),
}


def peak_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return -1


def folder_mib(path):
    return sum(os.path.getsize(os.path.join(path, n)) for n in os.listdir(path)
               if n.startswith("db.")) / 1048576


def run(case, args):
    extra, programs = CASES[case]
    work = tempfile.mkdtemp(prefix=f"qvattack-{case}-")
    # The server's output goes to a file: a pipe left unread would stall it once full.
    log_path = f"{work}/server.log"
    log = open(log_path, "w")
    server = subprocess.Popen(
        [os.path.join(args.server_bin or args.bin, "qvserverd"), "--port", "0", "--web-port", "0",
         "--database", f"{work}/db.sqlite", "--config", "/dev/null", *extra],
        stdout=log, stderr=subprocess.STDOUT, text=True)
    port = None
    deadline = time.monotonic() + 30
    while not port and time.monotonic() < deadline and server.poll() is None:
        time.sleep(0.05)
        with open(log_path) as f:
            m = re.search(r"listening on .*:(\d+)", f.read())
        port = m.group(1) if m else None
    if not port:
        sys.exit("server did not start")
    with open(f"/proc/loadavg") as f:
        load = f.read().split()[0]
    print(f"== {case} (server {' '.join(extra) or 'defaults'}; load average {load})", flush=True)
    started = time.monotonic()
    procs = []
    for binary, argv, *delay in programs:
        if delay:
            time.sleep(delay[0])
        cmd = [os.path.join(args.bin, binary), "--port", port, "--server-pid", str(server.pid),
               *argv]
        if binary == "qvattack":
            cmd += ["--database", f"{work}/db.sqlite"]
        print("$ " + " ".join(cmd[:1] + [a if len(a) < 80 else a[:60] + "..." for a in cmd[1:]]),
              flush=True)
        procs.append(subprocess.Popen(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                      text=True))
    for i, p in enumerate(procs):
        out, _ = p.communicate()
        for line in out.splitlines():
            print(f"[{i}] {line}")
        if p.returncode:
            print(f"[{i}] exit code {p.returncode}")
    print(f"server peak RSS {peak_kib(server.pid) / 1024:.1f} MiB; database and its log "
          f"{folder_mib(work):.1f} MiB; {time.monotonic() - started:.0f} s", flush=True)
    alive = server.poll() is None
    server.terminate()
    server.wait(timeout=30)
    log.close()
    with open(log_path, errors="replace") as f:
        lines = [l for l in f.read().splitlines() if l.strip()]
    print(f"server {'was running' if alive else 'HAD ENDED'}; {len(lines)} log lines, the last:")
    for line in lines[-5:]:
        print("  " + line)
    shutil.rmtree(work, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--bin", required=True, help="folder with qvserverd, qvattack and qvload")
    ap.add_argument("--server-bin", help="qvserverd folder when it is not --bin")
    ap.add_argument("cases", nargs="*", help=f"cases to run ({', '.join(CASES)}; default all)")
    args = ap.parse_args()
    for case in args.cases or CASES:
        if case not in CASES:
            sys.exit(f"unknown case {case}")
        run(case, args)


if __name__ == "__main__":
    main()
