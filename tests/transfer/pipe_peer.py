#!/usr/bin/env python3
"""An XMODEM peer on pipes, at the far end of the program's line.

Its standard input and output are the program's side of the line (the master of the
pty the program has as its serial port); the peer command runs with pipes as its
standard input and output, so that the flushes of its tty input and output that lrzsz
makes (after each answer, and as it exits) throw nothing away: what the peer wrote
reaches the program, whatever the timing. --drop-to-peer N drops the byte with that
index (counted from 0) of what the program sends, once; --byte-ms T passes the bytes
one at a time, T milliseconds apart, both ways: a slow line, on which what the peer
sends next does not come in the same read as what it sent before. An interrupt is
passed on to the peer. The relay ends when the peer has ended and its last bytes have
passed, with the peer's exit status.

    pipe_peer.py --byte-ms 0.1 --drop-to-peer 5 -- sx -q file.bin
"""
import argparse
import os
import select
import signal
import subprocess
import sys
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--drop-to-peer", type=int, action="append", default=[])
    parser.add_argument("--byte-ms", type=float, default=0.0)
    parser.add_argument("peer", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    peer_cmd = args.peer[1:] if args.peer[:1] == ["--"] else args.peer

    peer = subprocess.Popen(peer_cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, bufsize=0)
    peer_in, peer_out = peer.stdin.fileno(), peer.stdout.fileno()
    signal.signal(signal.SIGINT, lambda *_: peer.send_signal(signal.SIGINT))
    line_in, line_out = 0, 1
    drops = set(args.drop_to_peer)
    sent = 0

    def write_all(fd, data):
        while data:
            data = data[os.write(fd, data):]

    def paced(fd, data):
        if not args.byte_ms:
            write_all(fd, data)
            return
        for b in data:
            write_all(fd, bytes([b]))
            time.sleep(args.byte_ms / 1000)

    while True:
        timeout = 0.3 if peer.poll() is not None else None
        try:
            ready, _, _ = select.select([line_in, peer_out], [], [], timeout)
        except InterruptedError:
            continue
        if not ready:
            break
        if peer_out in ready:
            try:
                data = os.read(peer_out, 4096)
            except OSError:
                break
            if not data:
                break
            paced(line_out, data)
        if line_in in ready:
            try:
                data = os.read(line_in, 4096)
            except OSError:
                break
            if not data:
                break
            kept = bytes(b for i, b in enumerate(data, sent) if i not in drops)
            sent += len(data)
            try:
                paced(peer_in, kept)
            except BrokenPipeError:
                pass
    try:
        peer.wait(timeout=5)
    except subprocess.TimeoutExpired:
        peer.kill()
    sys.exit(peer.wait())


if __name__ == "__main__":
    main()
