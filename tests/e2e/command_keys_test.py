"""Command keys as a real terminal sends them through tmux: Alt letters, Shift-Tab,
Home, Ctrl-End, and Alt-X ending the program."""
import sys
import time

from harness import Session, check


def main(binary):
    with Session(binary) as s:
        s.wait_for("Hit any key to continue ...")
        s.keys("x")
        s.wait_for("===Proceed ...")
        s.keys("BTab")
        s.wait_for("830326")
        s.keys("M-L")  # Alt with Shift is still Alt-L
        s.wait_for("New default:")
        s.literal("a")
        s.keys("Enter")
        s.keys("M-l")
        s.wait_for("Current default for file specs: a:")
        s.keys("Enter")
        s.keys("M-w")
        s.wait_for("===SPECIFY WIDTH ALARM===")
        s.literal("10")
        s.keys("Enter")
        s.keys("M-w")
        rows = s.wait_for("Current setting for right margin: 10")
        s.keys("Enter")
        s.keys("C-End")  # break: nothing on the screen, nothing sent
        s.keys("Home")
        rows = s.wait_for("===MERIDOX III  COMMAND SUMMARY===")
        check(rows[0][38] == "╒", rows[0])
        s.keys("F1", "Up", "Down")  # an empty key string and keys with no command
        time.sleep(0.3)
        check(s.read_line(1, timeout=0.5) == b"", "sent %r" % s.received)
        s.keys("M-x")
        s.wait_for("Do you want to do this (y/n)?")
        s.keys("y")
        s.wait_for("(returning to DOS)")


if __name__ == "__main__":
    main(sys.argv[1])
    print("1 passed, 0 failed")
