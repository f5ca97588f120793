"""kill -TSTP stops the program as a full-screen program stops: the host terminal is
cooked again and on its own screen, the serial tty has its settings from before the
program, and the process is stopped; kill -CONT takes the terminal and the line back and
draws the whole screen again."""
import os
import signal
import subprocess
import sys
import termios
import time

from harness import Session, check


def settings(fd):
    iflag, oflag, cflag, lflag, ispeed, ospeed, _ = termios.tcgetattr(fd)
    return (iflag, oflag, cflag, lflag, ispeed, ospeed)


def state_of(pid):
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def wait_state(pid, wanted, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if state_of(pid) in wanted:
            return True
        time.sleep(0.05)
    return False


def pane_stty(s):
    tty = s.tmux("display-message", "-p", "-t", s.name, "#{pane_tty}").strip()
    return subprocess.run(["stty", "-a", "-F", tty], capture_output=True, text=True,
                          check=True).stdout.split()


def wait_until(condition, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return False


def main(binary):
    with Session(binary) as s:
        line_before = settings(s.slave)
        s.wait_for("Hit any key to continue ...")
        s.keys("x")
        s.wait_for("===Proceed ...")
        s.send(b"text from the remote\r\n")
        s.wait_for("text from the remote")
        check(settings(s.slave)[4] == termios.B300, "the line does not run at 300")
        check("-icanon" in pane_stty(s), "the host terminal is not raw while running")
        pid = s.program_pid()

        for round in range(2):  # a second stop works as the first
            os.kill(pid, signal.SIGTSTP)
            check(wait_state(pid, "T"), "round %d: the program did not stop: %s" %
                  (round, state_of(pid)))
            stty = pane_stty(s)
            cooked = ["icanon", "echo", "isig", "icrnl", "onlcr", "opost"]
            check(all(flag in stty for flag in cooked),
                  "round %d: the host terminal is not cooked: %s" % (round, stty))
            check(wait_until(lambda: not any("===Proceed" in r for r in s.screen())),
                  "round %d: the program's screen is still shown:\n%s" %
                  (round, "\n".join(s.screen())))
            check(settings(s.slave) == line_before,
                  "round %d: the line kept %r, had %r" % (round, settings(s.slave), line_before))

            os.kill(pid, signal.SIGCONT)
            check(wait_state(pid, "SR"), "round %d: the program did not go on" % round)
            s.wait_for("===Proceed ...")
            s.wait_for("text from the remote")
            s.wait_for("Alt- T=tran")
            check("-icanon" in pane_stty(s), "round %d: the host terminal is not raw again" % round)
            check(settings(s.slave)[4] == termios.B300, "round %d: the line is not back" % round)
            # Still a terminal both ways.
            s.received = b""
            s.literal("k")
            check(s.read_line(1) == b"k", "round %d: after the stop: %r" % (round, s.received))
            s.send(b"after stop %d\r\n" % round)
            s.wait_for("after stop %d" % round)
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1])
