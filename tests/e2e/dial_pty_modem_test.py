"""A pty as COM1: whose far end answers like a modem: dialing an entry puts the pty on
the entry's settings and sends the dial line; "OK" then "CONNECT 1200" shows in the
terminal; Alt-Q redials after NO CARRIER and connects on OK, CONNECT 1200; dialing again
while connected sends the dial line and nothing else."""
import sys
import termios

from dial_files import defaults, directory
from harness import Session, check


def expect_dial_line(s, line):
    s.received = b""
    got = s.read_line(len(line))
    check(got == line, "the far end got %r, not %r" % (got, line))


def main(binary):
    entries = {3: (b"Pty modem", b"5551212", b"1200", b"N", b"8", b"1")}
    files = {"meridox.dir": directory(entries), "meridox.def": defaults(**{"Redial delay": "2"})}
    with Session(binary, files=files) as s:
        s.wait_for("Hit any key to continue ...")
        s.keys("x")
        s.wait_for("===Proceed ...")
        s.read_line(1000, timeout=0.5)  # whatever start-up sent

        s.keys("M-d")
        s.wait_for("===DIALING DIRECTORY")
        s.literal("3")
        s.keys("Enter")
        s.wait_for("===DIALING Pty modem")
        expect_dial_line(s, b"ATDT5551212\r")
        attributes = termios.tcgetattr(s.slave)
        check(attributes[4] == termios.B1200 and attributes[5] == termios.B1200,
              "the line is not at 1200 bps")
        check(attributes[2] & termios.CSIZE == termios.CS8, "the line is not at 8 data bits")
        check(not attributes[2] & termios.PARENB, "the line still has parity")
        s.send(b"OK\r\n")
        s.send(b"CONNECT 1200\r\n")
        s.wait_for("CONNECT 1200")

        s.keys("M-q")
        s.wait_for("Redialing...")
        expect_dial_line(s, b"ATDT5551212\r")
        s.send(b"\r\nNO CARRIER\r\n")
        expect_dial_line(s, b"ATDT5551212\r")
        s.send(b"OK\r\n")
        s.send(b"CONNECT 1200\r\n")
        s.wait_for("REMOTE COMPUTER ON LINE")
        s.keys("x")
        s.wait_for("===CONNECTED WITH Pty modem")
        s.send(b"Hello from the far end\r\n")
        s.wait_for("Hello from the far end")
        s.received = b""
        s.literal("typed")
        check(s.read_line(5) == b"typed", "typing after the redial did not reach the line")

        # Dialing while connected hangs up first; a pty has no DTR to drop, and the
        # hang-up puts nothing on the line: the dial line is all that goes out.
        s.keys("M-d")
        s.wait_for("===DIALING DIRECTORY")
        s.literal("3")
        s.keys("Enter")
        s.wait_for("===DIALING Pty modem")
        expect_dial_line(s, b"ATDT5551212\r")
        s.send(b"CONNECT 1200\r\n")
        s.wait_for("CONNECT 1200")


if __name__ == "__main__":
    main(sys.argv[1])
    print("1 passed, 0 failed")
