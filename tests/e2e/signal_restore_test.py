"""SIGTERM, SIGHUP and SIGINT end the program with the serial tty given back with the
settings it had before, as a normal exit gives it back."""
import os
import signal
import sys
import termios
import time

from harness import Session, check


def settings(fd):
    iflag, oflag, cflag, lflag, ispeed, ospeed, _ = termios.tcgetattr(fd)
    return (iflag, oflag, cflag, lflag, ispeed, ospeed)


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


def main(binary):
    passed = 0
    for name in ("SIGTERM", "SIGHUP", "SIGINT"):
        with Session(binary) as s:
            before = settings(s.slave)
            s.wait_for("Hit any key to continue ...")
            s.keys("x")
            s.wait_for("===Proceed ...")
            during = settings(s.slave)
            check(during[4] == termios.B300, "%s: the line does not run at 300: %r" % (name, during))
            pid = s.program_pid()
            os.kill(pid, getattr(signal, name))
            check(wait_gone(pid), "%s: the program did not end" % name)
            after = settings(s.slave)
            check(after == before, "%s: the tty kept %r, had %r" % (name, after, before))
            passed += 1
    print("%d passed, 0 failed" % passed)


if __name__ == "__main__":
    main(sys.argv[1])
