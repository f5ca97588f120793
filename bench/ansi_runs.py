#!/usr/bin/env python3
"""The ANSI terminal's flood, in one run: 8 MiB of colour-heavy text (SGR on every word,
cursor addressing, DEC line drawing) into COM1: with the program in ANSI mode and in the
dumb terminal, in turn within one program run (Alt-A between them), and beside tmux
taking the same flood directly in a pane (socat copying the line into it). Prints
MiB/s, the ratio ANSI / dumb (target >= 0.8) and ANSI / tmux.

    python3 bench/ansi_runs.py [--build-dir build-bench] [--flood-mib 8] [--rounds 3]
"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import run as bench  # noqa: E402
from transfer_runs import eight_bit_defaults  # noqa: E402

ALT = b"\x1b"
COLOURS = [31, 32, 33, 34, 35, 36, 37, 91, 92, 93, 94, 95, 96]


def make_ansi_flood(size):
    """Screens of coloured words, each drawn at an addressed place and framed by a box of
    DEC line drawing, then the end marker on a line of its own."""
    words = b"alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima".split()
    parts, total, n = [], 0, 0
    while total < size:
        row = 2 + n % 20
        line = [b"\x1b[%d;3H" % row]
        for i, word in enumerate(words):
            colour = COLOURS[(n + i) % len(COLOURS)]
            line.append(b"\x1b[%d;%dm%s\x1b[0m " % (1 if i % 3 == 0 else 22, colour, word))
        line.append(b"%07d" % n)
        if n % 20 == 0:
            line.append(b"\x1b[1;1H\x1b(0\x1b[44ml" + b"q" * 78 + b"k\x1b[0m\x1b(B")
        parts.append(b"".join(line))
        total += len(parts[-1])
        n += 1
    return b"".join(parts) + b"\x1b[0m\x1b[24;1H\r\n" + bench.MARKER + b"\r\n"


def toggle(run, shown):
    os.write(run.host, ALT + b"a")
    run.settle(quiet=0.05, text=shown)


def meridox_rounds(binary, flood, rounds):
    workdir = tempfile.mkdtemp(prefix="meridox-ansi-bench-")
    with open(os.path.join(workdir, "meridox.def"), "wb") as f:
        f.write(eight_bit_defaults())
    run = bench.start_meridox(binary, workdir)()
    dumb, ansi = [], []
    try:
        for _ in range(rounds):
            dumb.append(run.flood(flood)["mib_per_s"])
            toggle(run, "===ANSI TERMINAL ON===")
            ansi.append(run.flood(flood)["mib_per_s"])
            toggle(run, "===ANSI TERMINAL OFF===")
    finally:
        run.close()
        shutil.rmtree(workdir, ignore_errors=True)
    return statistics.median(dumb), statistics.median(ansi)


def tmux_rounds(flood, rounds):
    workdir = tempfile.mkdtemp(prefix="meridox-ansi-bench-tmux-")
    socket = os.path.join(workdir, "tmux.sock")

    def command(line):
        return ["tmux", "-S", socket, "-f", "/dev/null", "new-session", "-x", "80", "-y", "25",
                "socat -u %s,raw,echo=0 STDOUT" % line]

    run = bench.Run("tmux", command, cwd=workdir)
    try:
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            run.drain(0.05)
            if os.system("tmux -S %s list-panes >/dev/null 2>&1" % socket) == 0:
                break
        run.settle(quiet=0.5)
        speeds = [run.flood(flood)["mib_per_s"] for _ in range(rounds)]
    finally:
        os.system("tmux -S %s kill-server >/dev/null 2>&1" % socket)
        run.close()
        shutil.rmtree(workdir, ignore_errors=True)
    return statistics.median(speeds)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build-dir", default=os.path.join(bench.ROOT, "build-bench"))
    parser.add_argument("--flood-mib", type=int, default=8)
    parser.add_argument("--rounds", type=int, default=3)
    args = parser.parse_args()
    flood = make_ansi_flood(args.flood_mib * bench.MIB)
    binary = os.path.join(args.build_dir, "meridox")
    dumb, ansi = meridox_rounds(binary, flood, args.rounds)
    tmux = tmux_rounds(flood, args.rounds)
    print("| colour flood (%d MiB, median of %d) | MiB/s |" % (args.flood_mib, args.rounds))
    print("|---|---|")
    print("| meridox, dumb terminal | %.2f |" % dumb)
    print("| meridox, ANSI terminal | %.2f |" % ansi)
    print("| tmux taking it in a pane | %.2f |" % tmux)
    print("| ANSI / dumb (target >= 0.8) | %.2f %s |" % (ansi / dumb, "yes" if ansi / dumb >= 0.8 else "NO"))
    print("| ANSI / tmux (goal > 1) | %.2f |" % (ansi / tmux))


if __name__ == "__main__":
    main()
