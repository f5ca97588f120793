"""Dialing while a call is up ends the call first. The built-in modem is connected to a
host on 127.0.0.1; dialing a directory entry (Alt-D), a typed number (M) and the redial
(Alt-Q) each close the call they find, and none of their dial lines reaches the host of
that call: each next host greets the program."""
import socket
import sys
import threading
import time

from dial_files import directory
from harness import Session, check

IAC, WILL, ECHO, SGA = 255, 251, 1, 3


class Host:
    """A host on 127.0.0.1 that takes one call after another; for each it records what
    the caller sent and when the caller hung up."""

    def __init__(self, name):
        self.name = name
        self.listener = socket.socket()
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(4)
        self.port = self.listener.getsockname()[1]
        self.calls = []  # one dict a call: "data" bytes, "closed" Event
        self.lock = threading.Lock()
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        self.listener.settimeout(60)
        while True:
            try:
                conn, _ = self.listener.accept()
            except (socket.timeout, OSError):
                return
            call = {"data": b"", "closed": threading.Event()}
            with self.lock:
                self.calls.append(call)
            threading.Thread(target=self.session, args=(conn, call), daemon=True).start()

    def session(self, conn, call):
        with conn:
            conn.settimeout(60)
            number = len(self.calls)
            conn.sendall(bytes([IAC, WILL, ECHO, IAC, WILL, SGA]) +
                         b"Welcome to %s, call %d\r\n" % (self.name.encode(), number))
            while True:
                try:
                    chunk = conn.recv(4096)
                except OSError:
                    chunk = b""
                if not chunk:
                    break
                with self.lock:
                    call["data"] += chunk
        call["closed"].set()

    def call(self, n, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            with self.lock:
                if len(self.calls) > n:
                    return self.calls[n]
            time.sleep(0.02)
        raise AssertionError("%s never got call %d" % (self.name, n + 1))

    def wait_data(self, n, text, timeout=10.0):
        deadline = time.monotonic() + timeout
        call = self.call(n)
        while time.monotonic() < deadline:
            with self.lock:
                if text in call["data"]:
                    return
            time.sleep(0.02)
        raise AssertionError("%s call %d never got %r: %r" % (self.name, n + 1, text, call["data"]))

    def ended_without_dial_line(self, n, what):
        call = self.call(n)
        check(call["closed"].wait(10), "%s: the call to %s is still up" % (what, self.name))
        with self.lock:
            data = call["data"]
        check(b"ATD" not in data and b"atd" not in data,
              "%s: the dial line reached %s: %r" % (what, self.name, data))


def main(binary):
    first, second, third = Host("the first board"), Host("the second board"), Host("the third")
    entries = {1: (b"Second board", b"127.0.0.1:%d" % second.port, b"1200", b"N", b"8", b"1")}
    with Session(binary, env={"MERIDOX_COM1": "modem"},
                 files={"meridox.dir": directory(entries)}) as s:
        s.wait_for("Hit any key to continue ...")
        s.keys("x")
        s.wait_for("===Proceed ...")
        s.literal("ATDT127.0.0.1:%d" % first.port)
        s.keys("Enter")
        s.wait_for("Welcome to the first board, call 1", timeout=15)
        s.literal("hello")
        s.keys("Enter")
        first.wait_data(0, b"hello")

        # Alt-D and an entry: the first call ends, the entry's host answers.
        s.keys("M-d")
        s.wait_for("===DIALING DIRECTORY")
        s.literal("1")
        s.keys("Enter")
        s.wait_for("===DIALING Second board")
        s.wait_for("Welcome to the second board, call 1", timeout=15)
        first.ended_without_dial_line(0, "Alt-D")

        # M and a number typed by hand: the second board's call ends.
        s.keys("M-d")
        s.wait_for("===DIALING DIRECTORY")
        s.literal("m")
        s.keys("Enter")
        s.wait_for("===DIAL PHONE #:")
        s.literal("127.0.0.1:%d" % third.port)
        s.keys("Enter")
        s.wait_for("Welcome to the third, call 1", timeout=15)
        second.ended_without_dial_line(0, "M")

        # Alt-Q redials the third host: the call up ends before the dial line goes out.
        s.keys("M-q")
        s.wait_for("REMOTE COMPUTER ON LINE", timeout=15)
        third.ended_without_dial_line(0, "Alt-Q")
        third.call(1)
        s.keys("x")
        s.wait_for("===CONNECTED WITH")
        s.wait_for("Welcome to the third, call 2", timeout=10)
        s.literal("still here")
        s.keys("Enter")
        third.wait_data(1, b"still here")
        with third.lock:
            check(b"ATD" not in third.calls[1]["data"], "the redial reached the host")


if __name__ == "__main__":
    main(sys.argv[1])
    print("1 passed, 0 failed")
