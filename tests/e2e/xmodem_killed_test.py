"""SIGTERM or SIGHUP in the middle of an XMODEM transfer: the program sends the cancel
run (CANs) down the line before it dies, so the peer stops at once rather than retrying
into a line nobody reads; and the tty gets its own settings back. Without a transfer,
no CAN goes out."""
import os
import signal
import sys
import termios
import time

from harness import Session, check, defaults_file

EIGHT_BITS = defaults_file(**{"Baud rate": "9600", "Parity": "N", "Data bits": "8"})
SOH, ACK, NAK, CAN = b"\x01", b"\x06", b"\x15", b"\x18"
CANCEL_RUN = CAN * 8


def wait_gone(pid, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            with open("/proc/%d/stat" % pid) as f:
                if f.read().rsplit(")", 1)[1].split()[0] == "Z":
                    return True
        except (FileNotFoundError, ProcessLookupError):
            return True
        time.sleep(0.05)
    return False


def wait_bytes(s, wanted, timeout=10.0):
    deadline = time.monotonic() + timeout
    while wanted not in s.received and time.monotonic() < deadline:
        s.read_line(len(s.received) + 1, timeout=0.2)
    return wanted in s.received


def block(number, data):
    data = data.ljust(128, b"\x1a")
    return SOH + bytes([number, 255 - number]) + data + bytes([sum(data) & 0xFF])


def receiving(s):
    """Alt-R with =X, one block received."""
    s.keys("M-r")
    s.wait_for("specification:")
    s.literal("got.bin=x")
    s.keys("Enter")
    s.wait_for("===RECEIVE FILE WITH XMODEM===")
    check(wait_bytes(s, NAK), "no NAK to start: %r" % s.received)
    s.received = b""
    s.send(block(1, b"the first block"))
    check(wait_bytes(s, ACK), "block 1 not acknowledged: %r" % s.received)


def sending(s):
    """Alt-T with =X, one block sent."""
    s.keys("M-t")
    s.wait_for("specification:")
    s.literal("out.bin=x")
    s.keys("Enter")
    s.send(NAK)
    check(wait_bytes(s, SOH), "no block sent: %r" % s.received)
    s.read_line(len(s.received[s.received.index(SOH):]) + 131, timeout=5)


def idle(s):
    """In the terminal, no transfer."""


def main(binary):
    passed = 0
    # cancels None: a SIGKILL, which nothing can handle (no cancel, no tty given back).
    cases = [("receive", receiving, "SIGTERM", True), ("receive", receiving, "SIGKILL", None),
             ("send", sending, "SIGHUP", True),
             ("send", sending, "SIGTERM", True), ("terminal", idle, "SIGTERM", False)]
    for what, start, name, cancels in cases:
        label = "%s, %s" % (what, name)
        files = {"meridox.def": EIGHT_BITS, "OUT.BIN": bytes(range(256)) * 8,
                 "GOT.BIN": b"an old file"}
        with Session(binary, files=files) as s:
            before = termios_settings(s.slave)
            s.wait_for("Hit any key to continue ...")
            s.keys("x")
            s.wait_for("===Proceed ...")
            start(s)
            pid = s.program_pid()
            s.received = b""
            os.kill(pid, getattr(signal, name))
            check(wait_gone(pid), "%s: the program did not end" % label)
            # Whatever the program had sent before the signal, then the run.
            s.read_line(1 << 16, timeout=1.0)
            if what == "receive":
                # The old file stays whole; the verified block is in the side file.
                check(s.file("GOT.BIN") == b"an old file",
                      "%s: the old file became %r" % (label, s.file("GOT.BIN")))
                side = s.file("GOT.$$$")
                check(side == b"the first block".ljust(128, b"\x1a"),
                      "%s: the side file holds %r" % (label, side))
            if cancels is None:
                passed += 1
                continue
            if cancels:
                check(CANCEL_RUN in s.received, "%s: no cancel run: %r" % (label, s.received))
            else:
                check(CAN not in s.received, "%s: CAN sent: %r" % (label, s.received))
            after = termios_settings(s.slave)
            check(after == before, "%s: the tty kept %r, had %r" % (label, after, before))
            passed += 1
    print("%d passed, 0 failed" % passed)


def termios_settings(fd):
    iflag, oflag, cflag, lflag, ispeed, ospeed, _ = termios.tcgetattr(fd)
    return (iflag, oflag, cflag, lflag, ispeed, ospeed)


if __name__ == "__main__":
    main(sys.argv[1])
