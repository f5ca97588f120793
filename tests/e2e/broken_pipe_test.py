"""A printer that is a FIFO whose reader goes away: the write fails like a printer out
of paper ("CHECK PRINTER", printout off) and the program goes on as a terminal, where a
broken pipe used to kill it (status 141, the host terminal left raw)."""
import errno
import os
import sys
import tempfile
import time

from harness import Session, check


def read_until(fd, wanted, timeout=10.0):
    data = b""
    deadline = time.monotonic() + timeout
    while wanted not in data and time.monotonic() < deadline:
        try:
            chunk = os.read(fd, 4096)
            if chunk:
                data += chunk
                continue
        except BlockingIOError:
            pass
        time.sleep(0.02)
    return data


def main(binary):
    fifo_dir = tempfile.mkdtemp(prefix="meridox-fifo-")
    fifo = os.path.join(fifo_dir, "printer.fifo")
    os.mkfifo(fifo)
    # The reader is there before the printer is opened, so the open never waits.
    reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
    try:
        with Session(binary, env={"MERIDOX_LPT1": fifo}, capture_exit=True) as s:
            s.wait_for("Hit any key to continue ...")
            s.keys("x")
            s.wait_for("===Proceed ...")
            s.keys("C-PPage")
            s.wait_for("===PRINTOUT ON===")
            s.send(b"first line\r\n")
            printed = read_until(reader, b"first line")
            check(b"first line" in printed, "the printer got %r" % printed)
            os.close(reader)
            reader = -1
            # The next lines find no reader: EPIPE, not SIGPIPE.
            for n in range(20):
                s.send(b"line %d after the reader left\r\n" % n)
                rows = s.screen()
                if any("CHECK PRINTER" in r for r in rows):
                    break
                time.sleep(0.1)
            rows = s.wait_for("<<CHECK PRINTER>>")
            s.program_pid()  # still running
            # Still a terminal: a typed key goes out, received text is shown.
            s.literal("z")
            check(s.read_line(1).endswith(b"z"), "after the failure: %r" % s.received)
            s.send(b"still here\r\n")
            s.wait_for("still here")
            s.keys("M-x")
            s.wait_for("Do you want to do this (y/n)?")
            s.keys("y")
            status, _ = s.exit_status(timeout=15)
            check(status == 0, "exit status %d" % status)
    finally:
        if reader >= 0:
            os.close(reader)
        os.unlink(fifo)
        os.rmdir(fifo_dir)


if __name__ == "__main__":
    main(sys.argv[1])
    print("1 passed, 0 failed")
