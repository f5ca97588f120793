#!/usr/bin/python3
"""Debian's python3-xmodem as an XMODEM peer on stdin/stdout (the far end of a pty).

Usage: xmodem_py_peer.py send xmodem|xmodem1k FILE
       xmodem_py_peer.py recv crc|checksum FILE
Exits 0 when the transfer succeeded, 1 otherwise.
"""
import os
import select
import sys

from xmodem import XMODEM


def getc(size, timeout=1):
    data = b""
    while len(data) < size:
        ready, _, _ = select.select([0], [], [], timeout)
        if not ready:
            break
        chunk = os.read(0, size - len(data))
        if not chunk:
            break
        data += chunk
    return data or None


def putc(data, timeout=1):
    os.write(1, data)
    return len(data)


def main():
    direction, mode, name = sys.argv[1:4]
    if direction == "send":
        with open(name, "rb") as stream:
            ok = XMODEM(getc, putc, mode=mode).send(stream, quiet=True)
    else:
        with open(name, "wb") as stream:
            ok = XMODEM(getc, putc).recv(stream, crc_mode=1 if mode == "crc" else 0, quiet=True)
            ok = ok is not None
    sys.exit(0 if ok else 1)


main()
