"""A serial line that vanishes under the program (the far side of the pty closed and its
link gone, as a USB adapter unplugged) is told once on the message line; the terminal
still answers keys and does not spin. What appears at the path and is no tty is refused
once; a tty there again is taken with the same settings, told once, and bytes flow both
ways again, while a capture started before goes on."""
import os
import sys
import termios
import time
import tty

from harness import Session, check


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def count_on_screen(s, text):
    return sum(row.count(text) for row in s.screen())


def main(binary):
    workdir = os.path.join("/tmp", "meridox-line-%d" % os.getpid())
    os.makedirs(workdir, exist_ok=True)
    link = os.path.join(workdir, "ttyUSB0")
    first_master, first_slave = os.openpty()
    os.symlink(os.ttyname(first_slave), link)
    try:
        with Session(binary, env={"MERIDOX_COM1": link}) as s:
            # The session's own pty stands aside: this one is the line behind the link.
            os.close(s.master)
            os.close(s.slave)
            tty.setraw(first_master)
            os.set_blocking(first_master, False)
            s.master, s.slave = first_master, first_slave
            s.wait_for("Hit any key to continue ...")
            s.keys("x")
            s.wait_for("===Proceed ...")
            s.keys("M-r")
            s.wait_for("specification:")
            s.literal("cap.txt")
            s.keys("Enter")
            s.wait_for("Receiving")
            s.send(b"before\r\n")
            s.wait_for("before")
            pid = s.program_pid()

            # Pulled out: the far side and the link go.
            os.close(s.master)
            os.close(s.slave)
            s.master = os.open("/dev/null", os.O_RDONLY)
            s.slave = os.open("/dev/null", os.O_RDONLY)
            os.unlink(link)
            s.wait_for("<<LINE LOST>>")
            start = cpu_seconds(pid)
            time.sleep(1.5)
            used = cpu_seconds(pid) - start
            check(used < 0.5, "the program spins after losing its line: %.2f CPU s" % used)
            check(count_on_screen(s, "<<LINE LOST>>") == 1, "\n".join(s.screen()))
            s.keys("M-e")
            s.wait_for("===ECHO ON===")

            # Something that is no tty at the path: refused once, never opened.
            with open(os.path.join(workdir, "plain"), "wb") as f:
                f.write(b"not a line\n")
            os.symlink(os.path.join(workdir, "plain"), link)
            s.wait_for("<<LINE REFUSED--not a tty>>")
            time.sleep(2.5)
            check(count_on_screen(s, "<<LINE REFUSED--not a tty>>") == 1, "\n".join(s.screen()))
            os.unlink(link)

            # A new adapter at the same path.
            master, slave = os.openpty()
            tty.setraw(master)
            os.set_blocking(master, False)
            os.close(s.master)
            os.close(s.slave)
            s.master, s.slave = master, slave
            s.received = b""
            os.symlink(os.ttyname(slave), link)
            s.wait_for("<<LINE BACK>>")
            # Taken with the same settings: the line's 300 bit/s (a pty keeps no parity).
            speeds = termios.tcgetattr(slave)[4:6]
            check(speeds == [termios.B300, termios.B300], "the line came back at %r" % speeds)
            s.send(b"after\r\n")
            s.wait_for("after")
            s.literal("k")
            check(b"k" in s.read_line(1), "typed key not on the line: %r" % s.received)
            time.sleep(1.5)
            check(count_on_screen(s, "<<LINE BACK>>") == 1, "\n".join(s.screen()))
            check(count_on_screen(s, "<<LINE LOST>>") == 1, "\n".join(s.screen()))

            # The capture went on across it.
            s.keys("M-r")
            s.wait_for("TERMINATED")
            captured = s.file("CAP.TXT")
            check(captured == b"before\r\nafter\r\n", "capture: %r" % captured)
    finally:
        for name in ("ttyUSB0", "plain"):
            try:
                os.unlink(os.path.join(workdir, name))
            except FileNotFoundError:
                pass
        os.rmdir(workdir)


if __name__ == "__main__":
    main(sys.argv[1])
    print("1 passed, 0 failed")
