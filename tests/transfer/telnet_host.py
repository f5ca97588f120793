#!/usr/bin/env python3
"""A telnet host on 127.0.0.1 that runs one command per call behind it, in binary mode.

It listens on a free port of 127.0.0.1 and writes the port number to the file named by
--port-file; the first connection gets the command (an XMODEM peer such as sx or rx) on
a pty of its own. The host asks for and agrees to binary transmission both ways and to
suppress-go-ahead, refuses every other option, doubles 0xFF on the way out and takes
telnet commands out on the way in. It ends, closing the call, once the command has ended
and its last bytes have gone; its exit status is the command's.

    telnet_host.py --port-file host.port -- sx -q file.bin
"""
import argparse
import os
import pty
import select
import socket
import subprocess
import sys
import tty

IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
BINARY, SGA = 0, 3


class TelnetIn:
    """Takes telnet commands out of what the caller sends; answers option requests."""

    def __init__(self, reply):
        self.reply = reply
        self.state = "data"
        self.verb = 0

    def feed(self, data):
        out = bytearray()
        for b in data:
            if self.state == "data":
                if b == IAC:
                    self.state = "iac"
                else:
                    out.append(b)
            elif self.state == "iac":
                if b == IAC:
                    out.append(IAC)
                    self.state = "data"
                elif b in (DO, DONT, WILL, WONT):
                    self.verb, self.state = b, "option"
                elif b == SB:
                    self.state = "sb"
                else:
                    self.state = "data"
            elif self.state == "option":
                self.answer(self.verb, b)
                self.state = "data"
            elif self.state == "sb":
                if b == IAC:
                    self.state = "sb-iac"
            elif self.state == "sb-iac":
                self.state = "data" if b == SE else "sb"
        return bytes(out)

    def answer(self, verb, option):
        agreed = option in (BINARY, SGA)
        if verb == DO:
            self.reply(bytes([IAC, WILL if agreed else WONT, option]))
        elif verb == WILL:
            self.reply(bytes([IAC, DO if agreed else DONT, option]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command

    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    with open(args.port_file + ".new", "w") as f:
        f.write(str(listener.getsockname()[1]))
    os.rename(args.port_file + ".new", args.port_file)
    call, _ = listener.accept()
    listener.close()
    call.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    call.sendall(bytes([IAC, WILL, BINARY, IAC, DO, BINARY, IAC, WILL, SGA]))

    master, slave = pty.openpty()
    tty.setraw(slave)
    peer = subprocess.Popen(command, stdin=slave, stdout=slave, stderr=subprocess.DEVNULL)
    os.close(slave)
    incoming = TelnetIn(call.sendall)
    while True:
        timeout = 0.3 if peer.poll() is not None else None
        ready, _, _ = select.select([call, master], [], [], timeout)
        if not ready:
            break
        if call in ready:
            data = call.recv(4096)
            if not data:
                break
            data = incoming.feed(data)
            while data:
                data = data[os.write(master, data):]
        if master in ready:
            try:
                data = os.read(master, 4096)
            except OSError:
                break
            call.sendall(data.replace(b"\xff", b"\xff\xff"))
    call.close()
    try:
        peer.wait(timeout=5)
    except subprocess.TimeoutExpired:
        peer.kill()
    sys.exit(peer.wait())


if __name__ == "__main__":
    main()
