"""Ctrl-Backspace types character 127 where the terminal tells it apart from Backspace
and Ctrl-H (here tmux with extended keys); Backspace and Ctrl-H stay 8."""
import sys

from harness import Session, check


def main(binary):
    with Session(binary) as s:
        s.tmux("set-option", "-g", "extended-keys", "on")
        s.wait_for("Hit any key to continue ...")
        s.keys("x")
        s.wait_for("===Proceed ...")
        s.keys("BSpace", "C-BSpace", "C-h", "z")
        got = s.read_line(4)
        check(got == b"\x08\x7f\x08z", "the line got %r" % got)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1])
