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

    telnetd_host.py --port-file host.port --dir far -- sx -q file.bin
"""
import argparse
import os
import shlex
import shutil
import socket
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def telnetd():
    for name in ("telnetd", "in.telnetd"):
        for where in ("/usr/sbin", "/usr/bin", "/sbin"):
            path = os.path.join(where, name)
            if os.access(path, os.X_OK):
                return path
    return shutil.which("telnetd")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--dir", required=True)
    parser.add_argument("--raw", action="store_true")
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
    for fd in (0, 1, 2):
        os.dup2(call.fileno(), fd)
    call.close()
    # -h: no banner before the login; -E: the login program, a command line of its own
    # (telnetd splits it at spaces and takes quotes and backslashes as a shell would).
    os.execv(server, [server, "-h", "-E", shlex.join(login)])


if __name__ == "__main__":
    main()
