"""A serial line that vanishes under the program (the far side of the pty closed, as a
USB adapter unplugged gives EIO) takes the failure path once: the empty message line,
then a terminal that still answers keys and does not spin."""
import os
import sys
import time

from harness import Session, check


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def main(binary):
    with Session(binary) as s:
        s.wait_for("Hit any key to continue ...")
        s.keys("x")
        s.wait_for("===Proceed ...")
        s.send(b"before\r\n")
        s.wait_for("before")
        pid = s.program_pid()
        # The far side goes away.
        os.close(s.master)
        os.close(s.slave)
        s.master = os.open("/dev/null", os.O_RDONLY)
        s.slave = os.open("/dev/null", os.O_RDONLY)
        rows = s.wait_for("<<>>")
        check(sum(r.count("<<>>") for r in rows) == 1, "\n".join(rows))
        start = cpu_seconds(pid)
        time.sleep(1.0)
        used = cpu_seconds(pid) - start
        check(used < 0.5, "the program spins after losing its line: %.2f CPU s in 1 s" % used)
        s.keys("M-e")
        s.wait_for("===ECHO ON===")


if __name__ == "__main__":
    main(sys.argv[1])
    print("1 passed, 0 failed")
