#!/usr/bin/env python3
"""A noisy line between the program and an XMODEM peer.

Its standard input and output are the program's side of the line (the master of the
pty the program has as its serial port); the peer command runs on a pty of its own.
Every byte that passes, either way, is replaced by another value with the probability
given by --corrupt, or dropped with the probability given by --drop; --seed makes the
choices repeat. --rate passes at most that many bytes a second each way (a slow line);
--pid-file writes the peer's process id there, for a test that stops and continues it.
The relay ends when the peer has ended and its last bytes have passed,
with the peer's exit status; it prints what it damaged to standard error.

    noisy_line.py --corrupt 0.001 --seed 7 -- sx -q file.bin
    noisy_line.py --rate 6000 --pid-file sx.pid -- sx -q file.bin
"""
import argparse
import os
import pty
import random
import select
import subprocess
import sys
import time
import tty


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--corrupt", type=float, default=0.0)
    parser.add_argument("--drop", type=float, default=0.0)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--rate", type=float, default=0.0)
    parser.add_argument("--pid-file")
    parser.add_argument("peer", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    peer_cmd = args.peer[1:] if args.peer[:1] == ["--"] else args.peer
    rng = random.Random(args.seed)

    master, slave = pty.openpty()
    tty.setraw(slave)
    peer = subprocess.Popen(peer_cmd, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL)
    os.close(slave)
    if args.pid_file:
        with open(args.pid_file + ".new", "w") as f:
            f.write("%d\n" % peer.pid)
        os.rename(args.pid_file + ".new", args.pid_file)
    line_in, line_out = 0, 1
    damaged = {"corrupted": 0, "dropped": 0, "bytes": 0}

    def noisy(data):
        out = bytearray()
        for b in data:
            damaged["bytes"] += 1
            r = rng.random()
            if r < args.drop:
                damaged["dropped"] += 1
                continue
            if r < args.drop + args.corrupt:
                damaged["corrupted"] += 1
                b = (b + rng.randrange(1, 256)) & 0xFF
            out.append(b)
        return bytes(out)

    # When each direction's line has delivered what it was given so far.
    line_free_at = {}

    def write_all(fd, data):
        if not args.rate:
            write_all_now(fd, data)
            return
        # Pieces of a hundredth of a second each, each handed on once a line of this
        # speed would have delivered its last byte. The times are kept from piece to
        # piece, so a sleep that overruns is made up by the next one and a steady
        # stream gets the whole rate; a line that was idle starts afresh.
        piece = max(1, int(args.rate / 100))
        while data:
            chunk, data = data[:piece], data[piece:]
            now = time.monotonic()
            start = line_free_at.get(fd, 0.0)
            if now - start > 0.05:
                start = now
            line_free_at[fd] = start + len(chunk) / args.rate
            delay = line_free_at[fd] - time.monotonic()
            if delay > 0:
                time.sleep(delay)
            write_all_now(fd, chunk)

    def write_all_now(fd, data):
        while data:
            try:
                n = os.write(fd, data)
            except BlockingIOError:
                select.select([], [fd], [], 1.0)
                continue
            data = data[n:]

    open_fds = {line_in, master}
    while open_fds:
        timeout = 0.2 if peer.poll() is not None else None
        ready, _, _ = select.select(list(open_fds), [], [], timeout)
        if not ready:
            break  # the peer has ended and nothing more came
        for fd in ready:
            try:
                data = os.read(fd, 4096)
            except OSError:
                data = b""
            if not data:
                open_fds.discard(fd)
                if fd == master:
                    open_fds.clear()
                continue
            write_all(master if fd == line_in else line_out, noisy(data))
    status = peer.wait()
    print("noisy line: %(bytes)d bytes, %(corrupted)d corrupted, %(dropped)d dropped" % damaged,
          file=sys.stderr)
    sys.exit(status)


if __name__ == "__main__":
    main()
