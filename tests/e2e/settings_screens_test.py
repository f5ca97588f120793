"""The settings screens in a real terminal: Alt-F changing Echo and saving it, and
Alt-P putting the line at 8 data bits without closing it, after which a binary
transmission is accepted and every byte value arrives."""
import sys
import termios

from harness import Session, check


def start(s):
    s.wait_for("Hit any key to continue ...")
    s.keys("x")
    s.wait_for("===Proceed ...")


def speed(s):
    """The speed of the line as the tty runs it (a pty keeps 8 bits whatever it is told,
    so the speed is what shows that the settings reached it)."""
    return termios.tcgetattr(s.slave)[5]


def echo_typed_lower_case_is_saved_as_typed_and_applied(binary):
    with Session(binary) as s:
        start(s)
        s.keys("M-f")
        s.wait_for("*** Enter new values")
        for _ in range(4):
            s.keys("Enter")
        s.literal("y")
        s.keys("Enter")
        s.keys("Escape")
        s.wait_for("Messages        N \u2190")  # echoed: a lone ESC, not an Alt prefix
        s.keys("Enter")
        s.wait_for("*** New values ok (y/n)?")
        s.keys("y")
        s.wait_for("*** Make these changes permanent (y/n)?")
        s.keys("y")
        rows = s.wait_for("===Proceed ...")
        check(rows[8].startswith("Echo            Y "), rows[8])
        saved = s.file("meridox.def")
        check(b'\r\n"Echo","y"\r\n' in saved, "meridox.def: %r" % saved)
        check(saved.count(b"\r\n") == 31, "meridox.def has %d lines" % saved.count(b"\r\n"))
        s.literal("k")  # echo is on: the key is shown and sent
        check(s.read_line(1) == b"k", "sent %r" % s.received)
        s.keys("M-p")
        s.wait_for("Echo-Y Mesg-N Strip-N Pace-N")
        s.keys("x")
        s.wait_for("(Present parameters still in effect)")


def eight_data_bits_on_the_open_line(binary):
    with Session(binary) as s:
        start(s)
        check(speed(s) == termios.B300, "speed at start: %r" % speed(s))
        s.keys("M-p")
        s.wait_for("Present parameters: 300,E,7,1,")
        s.keys("4")
        s.wait_for("New parameters are: 1200,N,8,1")
        s.wait_for("===Proceed ...")
        check(speed(s) == termios.B1200, "speed after option 4: %r" % speed(s))
        s.send(b"still here\r")  # the line was never closed
        s.wait_for("still here")
        s.keys("M-p")
        s.wait_for("Present parameters: 1200,N,8,1")
        s.keys("x")
        s.wait_for("(Present parameters still in effect)")


def binary_transmission_after_eight_data_bits(binary):
    data = bytes(range(256)) * 2 + b"end"
    with Session(binary, files={"BIN.DAT": data}) as s:
        start(s)
        s.keys("M-t")  # the logged drive B: is the current directory
        s.wait_for("specification:")
        s.literal("bin.dat=b")
        s.keys("Enter")
        s.wait_for("*** You must communicate at 8 DATA BITS for binary or XMODEM ***")
        s.wait_for("Choose:")
        s.keys("2")
        s.wait_for("New parameters are: 300,N,8,1,")
        s.keys("M-t")
        s.wait_for("specification:")
        s.literal("bin.dat=b")
        s.keys("Enter")
        s.wait_for("(sending file as binary...)")
        received = s.read_line(len(data), timeout=20)
        check(received == data, "received %d bytes, first difference at %s" % (
            len(received), next((i for i, (a, b) in enumerate(zip(received, data)) if a != b),
                                min(len(received), len(data)))))
        s.wait_for("===END OF FILE")


def main(binary):
    tests = [echo_typed_lower_case_is_saved_as_typed_and_applied,
             eight_data_bits_on_the_open_line,
             binary_transmission_after_eight_data_bits]
    for test in tests:
        test(binary)
    print("%d passed, 0 failed" % len(tests))


if __name__ == "__main__":
    main(sys.argv[1])
