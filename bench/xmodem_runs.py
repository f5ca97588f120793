#!/usr/bin/env python3
"""XMODEM transfers against lrzsz over a pty, timed (used by run.py), and the success
rates through a noisy line.

Every run is one transfer of a file of random bytes over a fresh pty pair. The program
(bench/xmodem_bench.cpp, built as meridox_xmodem_bench) is on the slave side, as it is
on a serial line; the peer is on the master: lrzsz's sx (sending to the program) or rx
(receiving from it), either one directly or behind tests/transfer/noisy_line.py, which
corrupts the given fraction of the bytes that pass, both ways. Beside the program's
runs, lrzsz's own pair: rx on the slave where the program would be, sx on the master,
directly or behind the same relay. A run takes the seconds until the file is complete
(the program's receiver has closed it; rx, which writes it, has exited) and whether it
came out byte for byte, up to the padding of the last block.

    python3 bench/xmodem_runs.py --rates                 # 1% noise, 30 runs each way
    python3 bench/xmodem_runs.py --rates --corrupt 0.001 --size 32768 --runs 10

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
# A run that takes longer has hung (no side's timeouts add up to this much).
RUN_LIMIT_S = 900


def random_file(path, size, seed):
    rng = random.Random(seed)
    data = bytes(rng.getrandbits(8) for _ in range(size))
    with open(path, "wb") as f:
        f.write(data)
    return data


def came_whole(got, data):
    """The data, then at most the padding of the last block (any bytes: sx pads with
    ^Z, the program with zero bytes)."""
    blocks = max(1, (len(data) + 127) // 128)
    return len(got) == blocks * 128 and got[:len(data)] == data


def behind_noise(command, corrupt, seed):
    if corrupt is None:
        return command
    return [sys.executable, NOISY_LINE, "--corrupt", str(corrupt), "--seed", str(seed),
            "--"] + command


def meridox(bench, direction, size, corrupt=None, seed=1):
    """The program receives from sx ("receive") or sends to rx ("send")."""
    work = tempfile.mkdtemp(prefix="meridox-xmodem-")
    try:
        path = os.path.join(work, "data.bin")
        random_file(path, size, seed)
        if direction == "receive":
            command = [bench, "receive", path, "--"] + behind_noise(["sx", "-q", path],
                                                                   corrupt, seed)
        else:
            # rx writes got.bin in the directory the program's side gives it.
            command = [bench, "send", path, "--"] + behind_noise(["rx", "-q", "got.bin"],
                                                                corrupt, seed)
        try:
            done = subprocess.run(command, capture_output=True, text=True,
                                  timeout=RUN_LIMIT_S)
        except subprocess.TimeoutExpired:
            return {"seconds": None, "ok": False, "end": "hung"}
        lines = done.stdout.strip().splitlines()
        if not lines:
            return {"seconds": None, "ok": False, "end": "no result: " + done.stderr.strip()}
        return json.loads(lines[-1])
    finally:
        shutil.rmtree(work, ignore_errors=True)


def pair(size, corrupt=None, seed=1):
    """lrzsz's sx -> rx: rx on the slave of a pty, sx (or the relay with sx behind it)
    on the master."""
    work = tempfile.mkdtemp(prefix="meridox-xmodem-pair-")
    master, slave = pty.openpty()
    try:
        tty.setraw(master)
        tty.setraw(slave)
        path = os.path.join(work, "data.bin")
        data = random_file(path, size, seed)
        quiet = subprocess.DEVNULL
        start = time.monotonic()
        rx = subprocess.Popen(["rx", "-q", "got.bin"], stdin=slave, stdout=slave,
                              stderr=quiet, cwd=work)
        sx = subprocess.Popen(behind_noise(["sx", "-q", path], corrupt, seed), stdin=master,
                              stdout=master, stderr=quiet, cwd=work)
        try:
            status = rx.wait(timeout=RUN_LIMIT_S)
            seconds = time.monotonic() - start
        except subprocess.TimeoutExpired:
            rx.kill()
            status, seconds = rx.wait(), None
        # sx may wait on for the ACK of its end marker, which rx's exit can swallow.
        try:
            sx.wait(timeout=5)
        except subprocess.TimeoutExpired:
            sx.kill()
            sx.wait()
        got_path = os.path.join(work, "got.bin")
        got = open(got_path, "rb").read() if os.path.exists(got_path) else b""
        ok = status == 0 and came_whole(got, data)
        return {"seconds": seconds, "ok": ok, "end": "rx status %d" % status}
    finally:
        os.close(master)
        os.close(slave)
        shutil.rmtree(work, ignore_errors=True)


def runs_of(kind, bench, size, corrupt, seeds, jobs):
    """One run per seed, `jobs` at a time; kind is "receive", "send" or "pair"."""
    def one(seed):
        if kind == "pair":
            return pair(size, corrupt, seed)
        return meridox(bench, kind, size, corrupt, seed)
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        return list(pool.map(one, seeds))


def median_seconds(results):
    """The median time of the runs that came out whole (None when none did)."""
    times = [r["seconds"] for r in results if r["ok"] and r["seconds"] is not None]
    return statistics.median(times) if times else None


def all_whole(results):
    return all(r["ok"] for r in results)


def bench_runs(bench, runs, noisy_runs):
    """The figures of run.py's table: 1 MiB each way on a clean pty and sx -> rx beside
    (one run after another, so that they do not slow each other, and taken in turns, a
    receipt, a send and a pair run in each round, so that a busy spell of the machine
    weighs on all three alike), and 128 KiB from sx at 0.1% corruption with sx -> rx
    beside (all at once: their time is in timeouts)."""
    seeds = list(range(1, runs + 1))
    result = {"receive": [], "send": [], "pair": []}
    for seed in seeds:
        for kind in ("receive", "send", "pair"):
            result[kind] += runs_of(kind, bench, MIB, None, [seed], 1)
    noisy_seeds = list(range(1, noisy_runs + 1))
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        ours = pool.submit(runs_of, "receive", bench, 128 * KIB, 0.001, noisy_seeds,
                           noisy_runs)
        theirs = pool.submit(runs_of, "pair", bench, 128 * KIB, 0.001, noisy_seeds,
                             noisy_runs)
        result["noisy_receive"], result["noisy_pair"] = ours.result(), theirs.result()
    return result


def rows(row, runs, fmt, yes):
    """The table rows, formatted by run.py's row(): the program's seconds (medians), and
    beside them the pair's, lrzsz's own sx -> rx."""
    if not runs:
        return []
    lines = []
    pair_s = median_seconds(runs["pair"])
    for kind, figure in (("receive", "XMODEM 1 MiB from sx s (pair beside)"),
                         ("send", "XMODEM 1 MiB to rx s (pair beside)")):
        ours = median_seconds(runs[kind])
        ratio = ours / pair_s if ours and pair_s else None
        lines.append(row(figure, fmt(ours, 2), fmt(pair_s, 2),
                         fmt(ratio, 2), "<= sx -> rx", "-" if ratio is None else yes(ratio <= 1)))
    noisy_ours = median_seconds(runs["noisy_receive"])
    noisy_pair = median_seconds(runs["noisy_pair"])
    # The ratio of the rates: the pair's time over the program's.
    rate = noisy_pair / noisy_ours if noisy_ours and noisy_pair else None
    lines.append(row("XMODEM 128 KiB 0.1% noise from sx s", fmt(noisy_ours, 2),
                     fmt(noisy_pair, 2), fmt(rate, 2), ">= 5 x sx -> rx rate",
                     "-" if rate is None else yes(rate >= 5)))
    whole = all(all_whole(runs[k]) for k in ("receive", "send", "noisy_receive"))
    theirs_whole = all_whole(runs["pair"]) and all_whole(runs["noisy_pair"])
    lines.append(row("XMODEM files arrive whole", yes(whole), yes(theirs_whole), "",
                     "must be yes", yes(whole)))
    return lines


def rates(bench, size, corrupt, count, jobs):
    """How often each direction and the pair get a file through the noisy line."""
    seeds = list(range(1, count + 1))
    table = {}
    for kind, name in (("receive", "sx -> meridox"), ("send", "meridox -> rx"),
                       ("pair", "sx -> rx")):
        print("%s: %d runs ..." % (name, count), file=sys.stderr)
        results = runs_of(kind, bench, size, corrupt, seeds, jobs)
        table[name] = results
    print("%d bytes through the noisy line at %g%% corruption, %d runs each (seeds 1-%d)"
          % (size, corrupt * 100, count, count))
    print("| %-14s | %9s | %-40s |" % ("direction", "succeeded", "endings of the failed runs"))
    print("|" + "-" * 16 + "|" + "-" * 11 + "|" + "-" * 42 + "|")
    for name, results in table.items():
        good = sum(r["ok"] for r in results)
        endings = {}
        for r in results:
            if not r["ok"]:
                endings[r["end"]] = endings.get(r["end"], 0) + 1
        print("| %-14s | %4d / %-2d | %-40s |" % (
            name, good, len(results),
            ", ".join("%s: %d" % e for e in sorted(endings.items())) or "-"))
    return table


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build-bench"))
    parser.add_argument("--rates", action="store_true",
                        help="success rates through the noisy line (otherwise the bench runs)")
    parser.add_argument("--corrupt", type=float, default=0.01)
    parser.add_argument("--size", type=int, default=2048, help="bytes in the file of --rates")
    parser.add_argument("--runs", type=int, default=30)
    parser.add_argument("--jobs", type=int, default=10, help="runs at once for --rates")
    parser.add_argument("--json", help="also write every run to this file")
    args = parser.parse_args()
    bench = os.path.join(args.build_dir, "bench", "meridox_xmodem_bench")
    if not os.access(bench, os.X_OK):
        sys.exit("%s is missing: build with -DMERIDOX_BENCH=ON first" % bench)
    if args.rates:
        result = rates(bench, args.size, args.corrupt, args.runs, args.jobs)
    else:
        result = bench_runs(bench, min(args.runs, 3), min(args.runs, 3))
        print("\n".join(rows(lambda *c: "| %-36s | %8s | %8s | %6s | %-20s | %-4s |" % c, result,
                             lambda v, d=3: "n/a" if v is None else "%.*f" % (d, v),
                             lambda f: "yes" if f else "NO")))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(result, f, indent=1)


if __name__ == "__main__":
    main()
