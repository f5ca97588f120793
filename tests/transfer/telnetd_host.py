#!/usr/bin/env python3
"""Debian's telnetd on 127.0.0.1 as a telnet host, for one call, with a peer behind it.

It listens on a free port of 127.0.0.1 (nothing else: no inetd, no system
configuration), writes the port number to the file named by --port-file, and hands the
first connection to telnetd as inetd would (the socket as its standard input, output
and error). telnetd's "login" is tests/transfer/telnetd_login.sh, which runs the peer
command in --dir on telnetd's pty and writes its exit status to peer.status there;
--raw has it put the pty in raw mode first, as a user would for a peer that leaves its
tty as it finds it. Once the call is in, it becomes telnetd (the same process), which
ends when the call closes or the peer has ended.

With --watch FILE it stays in between instead: telnetd gets a second loopback
connection, and every byte passes between the two untouched while the watcher follows
the telnet commands. At the end FILE holds, for each direction ("to-host" from the
caller, "from-host" from telnetd), how many data bytes (a doubled 0xFF counting as
one) passed while that direction was in binary mode (the sender's WILL BINARY and the
receiver's DO BINARY the last word on it from each) and how many outside it, and how
many CR NUL and CR LF pairs each way outside binary mode, as JSON.

    telnetd_host.py --port-file host.port --dir far -- sx -q file.bin
"""
import argparse
import json
import os
import shlex
import select
import shutil
import socket
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def telnetd():
    for name in ("telnetd", "in.telnetd"):
        for where in ("/usr/sbin", "/usr/bin", "/sbin"):
            path = os.path.join(where, name)
            if os.access(path, os.X_OK):
                return path
    return shutil.which("telnetd")


IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
BINARY = 0


class Direction:
    """Follows one direction's stream: its commands and its data bytes."""

    def __init__(self):
        self.state = "data"
        self.verb = 0
        self.will_binary = False  # this side's last word on sending binary
        self.do_binary = False  # this side's last word on receiving binary
        self.counts = {"binary": 0, "nvt": 0, "nvt_cr_nul": 0, "nvt_cr_lf": 0}
        self.after_cr = False

    def data(self, b, binary):
        self.counts["binary" if binary else "nvt"] += 1
        if not binary and self.after_cr and b in (0, 10):
            self.counts["nvt_cr_nul" if b == 0 else "nvt_cr_lf"] += 1
        self.after_cr = b == 13

    def feed(self, chunk, binary_now):
        for b in chunk:
            if self.state == "data":
                if b == IAC:
                    self.state = "iac"
                else:
                    self.data(b, binary_now())
            elif self.state == "iac":
                if b == IAC:
                    self.data(b, binary_now())
                    self.state = "data"
                elif b in (DO, DONT, WILL, WONT):
                    self.verb, self.state = b, "option"
                elif b == SB:
                    self.state = "sb"
                else:
                    self.state = "data"
            elif self.state == "option":
                if b == BINARY:
                    if self.verb in (WILL, WONT):
                        self.will_binary = self.verb == WILL
                    else:
                        self.do_binary = self.verb == DO
                self.state = "data"
            elif self.state == "sb":
                if b == IAC:
                    self.state = "sb-iac"
            elif self.state == "sb-iac":
                self.state = "data" if b == SE else "sb"


def watch(call, server, argv, summary_file):
    """Runs telnetd on a second loopback connection and passes the bytes between."""
    inner_listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    inner_listener.bind(("127.0.0.1", 0))
    inner_listener.listen(1)
    inner = socket.create_connection(inner_listener.getsockname())
    served, _ = inner_listener.accept()
    inner_listener.close()
    for s in (inner, served):
        s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    daemon = subprocess.Popen(argv, stdin=served, stdout=served, stderr=served)
    served.close()
    to_host, from_host = Direction(), Direction()
    ways = {call: (inner, to_host, lambda: to_host.will_binary and from_host.do_binary),
            inner: (call, from_host, lambda: from_host.will_binary and to_host.do_binary)}
    open_ends = [call, inner]
    while len(open_ends) == 2:
        ready, _, _ = select.select(open_ends, [], [])
        for end in ready:
            try:
                chunk = end.recv(65536)
            except OSError:
                chunk = b""
            if not chunk:
                open_ends.remove(end)
                break
            other, direction, binary_now = ways[end]
            direction.feed(chunk, binary_now)
            other.sendall(chunk)
    call.close()
    inner.close()
    with open(summary_file + ".new", "w") as f:
        json.dump({"to-host": to_host.counts, "from-host": from_host.counts}, f)
    os.rename(summary_file + ".new", summary_file)
    try:
        status = daemon.wait(timeout=5)
    except subprocess.TimeoutExpired:
        daemon.kill()
        status = daemon.wait()
    sys.exit(status)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--raw", action="store_true")
    parser.add_argument("--watch")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    server = telnetd()
    if not server:
        print("telnetd is not installed (tools/install-deps.sh)", file=sys.stderr)
        sys.exit(77)

    login = [os.path.join(HERE, "telnetd_login.sh"), os.path.abspath(args.dir)]
    login += ["raw" if args.raw else "asis"] + command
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
    # -h: no banner before the login; -E: the login program, a command line of its own
    # (telnetd splits it at spaces and takes quotes and backslashes as a shell would).
    argv = [server, "-h", "-E", shlex.join(login)]
    if args.watch:
        watch(call, server, argv, args.watch)
    for fd in (0, 1, 2):
        os.dup2(call.fileno(), fd)
    call.close()
    os.execv(server, argv)


if __name__ == "__main__":
    main()
