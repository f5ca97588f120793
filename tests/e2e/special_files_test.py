"""Special files where the program opens files: a FIFO at the capture prompt, as the
screen-dump file, as the printer and as meridox.key never holds the program up; a file
that may not be read says so at the view prompt."""
import os
import shutil
import sys
import tempfile
import time

from harness import Session, check


def start(s):
    s.wait_for("Hit any key to continue ...")
    s.keys("x")
    s.wait_for("===Proceed ...")


def still_a_terminal(s, key):
    s.literal(key)
    check(s.read_line(len(s.received) + 1).endswith(key.encode()),
          "typed %r, the line got %r" % (key, s.received))


def fifo_at_the_capture_prompt(binary):
    with Session(binary) as s:
        os.mkfifo(os.path.join(s.dir, "FIFO.TXT"))
        start(s)
        s.keys("M-r")
        s.wait_for("specification:")
        s.literal("fifo.txt")
        s.keys("Enter")
        s.wait_for("*** Not a valid file name. Try again.")
        # The prompt again: a file takes the capture as usual.
        s.literal("real.txt")
        s.keys("Enter")
        s.wait_for(" Receiving B:REAL.TXT  (ALT-R to Terminate)")
        s.send(b"captured\r\n")
        s.wait_for("captured")
        s.keys("M-r")
        s.wait_for("===RECEIPT OF FILE B:REAL.TXT TERMINATED===")
        check(s.file("REAL.TXT") == b"captured\r\n", repr(s.file("REAL.TXT")))
        check(os.path.exists(os.path.join(s.dir, "FIFO.TXT")), "the FIFO is gone")
        # Alt-X still ends the program.
        s.keys("M-x")
        s.wait_for("Do you want to do this (y/n)?")
        s.keys("y")
        s.wait_for("(returning to DOS)")


def fifo_as_dump_file_and_printer(binary):
    fifos = tempfile.mkdtemp(prefix="meridox-e2e-fifos-")
    printer = os.path.join(fifos, "lpt.fifo")
    os.mkfifo(printer)
    try:
        with Session(binary, env={"MERIDOX_LPT1": printer}) as s:
            os.mkfifo(os.path.join(s.dir, "SCRNDUMP.MDX"))
            start(s)
            s.keys("M-s")
            s.wait_for("***CAN'T OPEN B:SCRNDUMP.MDX***")
            still_a_terminal(s, "a")
            # No one reads the printer's FIFO: a printer not there.
            s.keys("C-PPage")
            s.wait_for("<<TIMEOUT>><<PRINTOUT OFF>>")
            still_a_terminal(s, "b")
            # Someone reads it: the printout reaches the reader.
            reader = os.open(printer, os.O_RDONLY | os.O_NONBLOCK)
            try:
                s.keys("C-PPage")
                s.wait_for("===PRINTOUT ON===")
                s.send(b"printed\r\n")
                s.wait_for("printed")
                data = b""
                deadline = time.monotonic() + 10
                while b"printed" not in data and time.monotonic() < deadline:
                    try:
                        data += os.read(reader, 4096)
                    except BlockingIOError:
                        time.sleep(0.05)
                check(b"printed" in data, "the reader got %r" % data)
            finally:
                os.close(reader)
    finally:
        shutil.rmtree(fifos, ignore_errors=True)


def fifo_as_key_file(binary):
    with Session(binary) as s:
        os.mkfifo(os.path.join(s.dir, "meridox.key"))
        start(s)
        rows = s.wait_for("*** Can't write meridox.key: function keys kept in memory only.")
        check(not any("Correct and hit any key" in r for r in rows), "\n".join(rows))
        still_a_terminal(s, "k")


def unreadable_file_at_the_view_prompt(binary):
    with Session(binary, as_nobody=True) as s:
        path = os.path.join(s.dir, "SECRET.TXT")
        with open(path, "wb") as f:
            f.write(b"hidden\r\n")
        os.chmod(path, 0)
        start(s)
        s.keys("M-v")
        s.wait_for("specification:")
        s.literal("secret.txt")
        s.keys("Enter")
        s.wait_for("*** File cannot be read. Try again.")


def main(binary):
    fifo_at_the_capture_prompt(binary)
    fifo_as_dump_file_and_printer(binary)
    fifo_as_key_file(binary)
    unreadable_file_at_the_view_prompt(binary)


if __name__ == "__main__":
    main(sys.argv[1])
    print("4 passed, 0 failed")
