#!/usr/bin/env python3
"""ZMODEM transfers against lrzsz over a pty, timed (used by run.py).

Every run is one transfer of a file of random bytes over a fresh pty pair. The program
(bench/zmodem_bench.cpp, built as meridox_zmodem_bench) is on the slave side, as it is
on a serial line; the peer is on the master: lrzsz's rz (receiving from the program) or
sz (sending to it), directly or behind tests/transfer/noisy_line.py, which throttles
the line (--rate, bytes a second each way) or corrupts a fraction of the bytes that
pass, both ways. Beside the program's runs, lrzsz's own pair: rz on the slave where the
program would be, sz on the master, directly or behind the same relay.

- 8 MiB each way on a clean pty, and sz -> rz beside (medians of --runs);
- 256 KiB through a relay of 115,200 bit/s (11,520 bytes a second: ten bits a byte),
  the program's sender, its receiver and sz -> rz: the share of the line's rate the
  file's bytes get, of the nominal rate and of what the relay passes of a plain byte
  stream (the ratio column of that row);
- 1 MiB through a relay that corrupts one byte in a thousand, the program's sender and
  sz -> rz, both at once (their time is in their waits).

    python3 bench/zmodem_runs.py                  # the table's rows
    python3 bench/zmodem_runs.py --runs 5 --json zmodem.json

Standard library only; lrzsz comes with tools/install-deps.sh.
"""
import argparse
import concurrent.futures
import json
import os
import pty
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import tty

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
NOISY_LINE = os.path.join(ROOT, "tests", "transfer", "noisy_line.py")
MIB = 1 << 20
KIB = 1 << 10
LINE_BITS = 115200
LINE_BYTES = LINE_BITS // 10  # start bit, eight data bits, stop bit
RUN_LIMIT_S = 900


def random_file(path, size, seed):
    rng = random.Random(seed)
    data = rng.randbytes(size)
    with open(path, "wb") as f:
        f.write(data)
    return data


def relay(command, rate=None, corrupt=None, seed=1):
    """The command behind the noisy line, when a rate or corruption is asked for."""
    if rate is None and corrupt is None:
        return command
    options = []
    if rate is not None:
        options += ["--rate", str(rate)]
    if corrupt is not None:
        options += ["--corrupt", str(corrupt), "--seed", str(seed)]
    return [sys.executable, NOISY_LINE] + options + ["--"] + command


def meridox(bench, direction, size, seed=1, rate=None, corrupt=None):
    """The program sends to rz ("send") or receives from sz ("receive")."""
    work = tempfile.mkdtemp(prefix="meridox-zmodem-")
    try:
        path = os.path.join(work, "data.bin")
        random_file(path, size, seed)
        peer = ["rz", "-q"] if direction == "send" else ["sz", "-q", path]
        command = [bench, direction, path, "--"] + relay(peer, rate, corrupt, seed)
        try:
            done = subprocess.run(command, capture_output=True, text=True, timeout=RUN_LIMIT_S)
        except subprocess.TimeoutExpired:
            return {"seconds": None, "ok": False, "end": "hung"}
        lines = done.stdout.strip().splitlines()
        if not lines:
            return {"seconds": None, "ok": False, "end": "no result: " + done.stderr.strip()}
        return json.loads(lines[-1])
    finally:
        shutil.rmtree(work, ignore_errors=True)


def pair(size, seed=1, rate=None, corrupt=None):
    """lrzsz's sz -> rz: rz on the slave of a pty, sz (or the relay with sz behind it) on
    the master."""
    work = tempfile.mkdtemp(prefix="meridox-zmodem-pair-")
    master, slave = pty.openpty()
    try:
        tty.setraw(master)
        tty.setraw(slave)
        far = os.path.join(work, "far")
        os.mkdir(far)
        path = os.path.join(work, "data.bin")
        data = random_file(path, size, seed)
        quiet = subprocess.DEVNULL
        start = time.monotonic()
        rz = subprocess.Popen(["rz", "-q"], stdin=slave, stdout=slave, stderr=quiet, cwd=far)
        sz = subprocess.Popen(relay(["sz", "-q", path], rate, corrupt, seed), stdin=master,
                              stdout=master, stderr=quiet, cwd=work)
        try:
            status = rz.wait(timeout=RUN_LIMIT_S)
            seconds = time.monotonic() - start
        except subprocess.TimeoutExpired:
            rz.kill()
            status, seconds = rz.wait(), None
        try:
            sz.wait(timeout=10)
        except subprocess.TimeoutExpired:
            sz.kill()
            sz.wait()
        got_path = os.path.join(far, "data.bin")
        got = open(got_path, "rb").read() if os.path.exists(got_path) else b""
        return {"seconds": seconds, "ok": status == 0 and got == data,
                "end": "rz status %d" % status}
    finally:
        os.close(master)
        os.close(slave)
        shutil.rmtree(work, ignore_errors=True)


def line_rate(size, rate):
    """The relay's own rate: a plain byte stream of `size` bytes through noisy_line.py
    --rate to a reader on its far side that ends once it has them all; bytes a second."""
    master, slave = pty.openpty()
    try:
        tty.setraw(master)
        tty.setraw(slave)
        reader = ("import os\nn=0\nwhile n<%d:\n  b=os.read(0,65536)\n  if not b: break\n"
                  "  n+=len(b)\nos.write(1,b'done')\n" % size)
        proc = subprocess.Popen([sys.executable, NOISY_LINE, "--rate", str(rate), "--",
                                 sys.executable, "-c", reader], stdin=master, stdout=master,
                                stderr=subprocess.DEVNULL)
        data = random.Random(1).randbytes(size)
        start = time.monotonic()
        written = 0
        while written < size:
            written += os.write(slave, data[written:written + 4096])
        got = b""
        while b"done" not in got:
            got += os.read(slave, 100)
        seconds = time.monotonic() - start
        proc.wait(timeout=30)
        return size / seconds
    finally:
        os.close(master)
        os.close(slave)


def median_seconds(results):
    times = [r["seconds"] for r in results if r["ok"] and r["seconds"] is not None]
    return statistics.median(times) if times else None


def bench_runs(bench, runs, slow_runs=1):
    """The figures of the table. The clean runs go one after another, so that they do
    not slow each other; the throttled and the noisy runs of the program and of the pair
    go side by side (their time is the line's and their waits)."""
    seeds = list(range(1, runs + 1))
    result = {}
    for kind in ("send", "receive", "pair"):
        if kind == "pair":
            result[kind] = [pair(8 * MIB, s) for s in seeds]
        else:
            result[kind] = [meridox(bench, kind, 8 * MIB, s) for s in seeds]
    slow = list(range(1, slow_runs + 1))
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        jobs = {
            "throttled_send": [pool.submit(meridox, bench, "send", 256 * KIB, s, LINE_BYTES)
                               for s in slow],
            "throttled_receive": [pool.submit(meridox, bench, "receive", 256 * KIB, s,
                                              LINE_BYTES) for s in slow],
            "throttled_pair": [pool.submit(pair, 256 * KIB, s, LINE_BYTES) for s in slow],
            "noisy_send": [pool.submit(meridox, bench, "send", MIB, s, None, 0.001)
                           for s in slow],
            "noisy_pair": [pool.submit(pair, MIB, s, None, 0.001) for s in slow],
            "line": [pool.submit(line_rate, 256 * KIB, LINE_BYTES)],
        }
        for name, futures in jobs.items():
            result[name] = [f.result() for f in futures]
    result["sizes"] = {"clean": 8 * MIB, "throttled": 256 * KIB, "noisy": MIB,
                       "line_bytes_per_s": LINE_BYTES}
    return result


def rows(row, runs, fmt, yes):
    """The table rows, formatted by run.py's row(): the program's seconds (medians), and
    beside them the pair's, lrzsz's own sz -> rz."""
    if not runs:
        return []
    lines = []
    pair_s = median_seconds(runs["pair"])
    for kind, figure in (("send", "ZMODEM 8 MiB to rz s (pair beside)"),
                         ("receive", "ZMODEM 8 MiB from sz s (pair beside)")):
        ours = median_seconds(runs[kind])
        ratio = ours / pair_s if ours and pair_s else None
        lines.append(row(figure, fmt(ours, 2), fmt(pair_s, 2), fmt(ratio, 2), "<= sz -> rz",
                         "-" if ratio is None else yes(ratio <= 1)))
    size = runs["sizes"]["throttled"]
    line = runs["sizes"]["line_bytes_per_s"]

    def share(results):
        s = median_seconds(results)
        return size / s / line if s else None
    theirs = share(runs["throttled_pair"])
    # The relay itself passes a plain byte stream a little below its nominal rate: the
    # same figures against what it passes.
    passed = statistics.median(runs["line"]) / line
    for kind, figure in (("throttled_send", "ZMODEM to rz at 115200 bit/s, % of line"),
                         ("throttled_receive", "ZMODEM from sz at 115200 bit/s, % of line")):
        ours = share(runs.get(kind, []))
        lines.append(row(figure, fmt(None if ours is None else 100 * ours, 1),
                         fmt(None if theirs is None else 100 * theirs, 1), "", ">= 95%",
                         "-" if ours is None else yes(ours >= 0.95)))
        lines.append(row("  the same, % of what the relay passes",
                         fmt(None if ours is None else 100 * ours / passed, 1),
                         fmt(None if theirs is None else 100 * theirs / passed, 1),
                         fmt(100 * passed, 1), ">= 95%",
                         "-" if ours is None else yes(ours / passed >= 0.95)))
    noisy_ours = median_seconds(runs["noisy_send"])
    noisy_pair = median_seconds(runs["noisy_pair"])
    ratio = noisy_ours / noisy_pair if noisy_ours and noisy_pair else None
    lines.append(row("ZMODEM 1 MiB 0.1% noise to rz s", fmt(noisy_ours, 2), fmt(noisy_pair, 2),
                     fmt(ratio, 2), "<= sz -> rz",
                     "-" if noisy_ours is None else yes(ratio is None or ratio <= 1)))
    whole = all(r["ok"] for k in ("send", "receive", "throttled_send", "throttled_receive",
                                  "noisy_send")
                for r in runs[k])
    theirs_whole = all(r["ok"] for k in ("pair", "throttled_pair", "noisy_pair")
                       for r in runs[k])
    lines.append(row("ZMODEM files arrive whole", yes(whole), yes(theirs_whole), "",
                     "must be yes", yes(whole)))
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build-bench"))
    parser.add_argument("--runs", type=int, default=3, help="clean runs of each kind")
    parser.add_argument("--slow-runs", type=int, default=1,
                        help="throttled and noisy runs of each kind")
    parser.add_argument("--json", help="also write every run to this file")
    args = parser.parse_args()
    bench = os.path.join(args.build_dir, "bench", "meridox_zmodem_bench")
    if not os.access(bench, os.X_OK):
        sys.exit("%s is missing: build with -DMERIDOX_BENCH=ON first" % bench)
    result = bench_runs(bench, args.runs, args.slow_runs)
    print("\n".join(rows(lambda *c: "| %-40s | %8s | %8s | %6s | %-12s | %-4s |" % c, result,
                         lambda v, d=3: "n/a" if v is None else "%.*f" % (d, v),
                         lambda f: "yes" if f else "NO")))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(result, f, indent=1)


if __name__ == "__main__":
    main()
