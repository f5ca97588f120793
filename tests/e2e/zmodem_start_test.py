"""A ZMODEM receipt begun by the remote: the real program in tmux, bash on a pty of its
own as the remote computer, relayed to the program's pty line. The user types `sz` at
the remote's shell: the file arrives byte for byte into the logged drive, line 25 says
the receipt started, and the terminal goes on. With --no-zmodem-start (or
MERIDOX_ZMODEM_START=0) sz's start is only text; Alt-R during such a receipt cancels it
and sz ends."""
import os
import pty
import re
import select
import sys
import threading
import time

from harness import Session, check, defaults_file

EIGHT_BITS = defaults_file(**{"Baud rate": "9600", "Parity": "N", "Data bits": "8"})
REMOTE_ENV = {"TERM": "dumb", "LANG": "C", "LC_ALL": "C", "HOME": "/tmp",
              "PATH": "/usr/bin:/bin", "PS1": "remote$ "}
# The remote's bytes reach the line at about this rate, so that a receipt lasts long
# enough to be seen and stopped.
RATE = 60000


def data_of(size):
    return bytes((i * 7 + i // 256) & 0xFF for i in range(size)) + bytes(range(256))


class Remote:
    """bash on the far end of a pty of its own; its output goes to the line at RATE. With
    gather, what the shell's side writes within that many seconds goes in one piece, as
    a modem or a telnet host bunches it (sz's "OO" and the prompt after it, say)."""

    def __init__(self, line_fd, cwd, gather=0):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            os.chdir(cwd)
            os.execve("/bin/bash", ["bash", "--norc", "--noprofile", "-i"], REMOTE_ENV)
        self.line = line_fd
        self.gather = gather
        self.running = True
        self.thread = threading.Thread(target=self.relay, daemon=True)
        self.thread.start()

    def relay(self):
        while self.running:
            ready, _, _ = select.select([self.fd, self.line], [], [], 0.1)
            for fd in ready:
                if fd == self.fd and self.gather:
                    time.sleep(self.gather)
                try:
                    data = os.read(fd, 1024)
                except (BlockingIOError, OSError):
                    continue
                target = self.line if fd == self.fd else self.fd
                view = memoryview(data)
                while view:
                    try:
                        view = view[os.write(target, view):]
                    except BlockingIOError:
                        time.sleep(0.01)
                if fd == self.fd:
                    time.sleep(len(data) / RATE)

    def close(self):
        self.running = False
        self.thread.join(timeout=2)
        try:
            os.kill(self.pid, 9)
            os.waitpid(self.pid, 0)
        except OSError:
            pass
        os.close(self.fd)


def at_the_remote(binary, data, args=(), env=None, gather=0):
    """A session in the terminal with bash as the remote; far/notes.bin holds data."""
    s = Session(binary, files={"meridox.def": EIGHT_BITS}, directories=("far",), args=args,
                env=env)
    with open(os.path.join(s.dir, "far", "notes.bin"), "wb") as f:
        f.write(data)
    s.wait_for("Hit any key to continue ...")
    s.keys("x")
    s.wait_for("===Proceed ...")
    remote = Remote(s.master, os.path.join(s.dir, "far"), gather)
    s.wait_for("remote$")
    return s, remote


def command(s, text):
    s.literal(text)
    s.keys("Enter")


def goes_on(s):
    """The terminal still talks to the remote's shell."""
    command(s, "echo goes-on-$((6*7))")
    s.wait_for("goes-on-42", timeout=20)


def wait_for_match(s, pattern, timeout):
    """The screen once a row matches the pattern (what the shell printed, not the command
    line that asked for it)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        rows = s.screen()
        if any(re.search(pattern, row) for row in rows):
            return rows
        time.sleep(0.05)
    raise AssertionError("%r not on screen:\n%s" % (pattern, "\n".join(s.screen())))


def prompt_after(s, text, timeout=20):
    """The shell's prompt on a row below the one that shows the text, with nothing typed
    meanwhile (sz's host prints it right after sz's "OO", often in the same read)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        rows = s.screen()
        at = [i for i, row in enumerate(rows) if text in row]
        if at and any("remote$" in row for row in rows[at[-1] + 1:24]):
            return
        time.sleep(0.05)
    raise AssertionError("no prompt after %r:\n%s" % (text, "\n".join(s.screen())))


def line25(s):
    return s.screen()[24]


def received(binary):
    data = data_of(150000)
    s, remote = at_the_remote(binary, data, gather=0.02)
    try:
        command(s, "sz notes.bin")
        s.wait_for("===ZMODEM RECEIVE STARTED===", timeout=20)
        check("===ZMODEM RECEIVE STARTED===" in line25(s), line25(s))
        s.wait_for("===RECEIPT OF FILE B:NOTES.BIN TERMINATED===", timeout=60)
        screen = "\n".join(s.screen())
        check("***Transfer Complete" in screen, screen)
        check("B00000" not in screen, screen)
        check(s.file("NOTES.BIN") == data, "the file differs")
        check(not os.path.exists(os.path.join(s.dir, "NOTES.$$$")), "the side file stayed")
        check("ZMODEM" not in line25(s), line25(s))
        prompt_after(s, "===RECEIPT OF FILE B:NOTES.BIN TERMINATED===")
        goes_on(s)
    finally:
        remote.close()
        s.close()


def turned_off(binary, args, env):
    s, remote = at_the_remote(binary, data_of(1000), args=args, env=env)
    try:
        # Unanswered, sz would wait a minute: it is stopped after 3 s.
        command(s, "timeout --foreground 3 sz notes.bin; echo sz-ended-$?")
        wait_for_match(s, r"sz-ended-[0-9]", timeout=20)
        screen = "\n".join(s.screen())
        check("B00000000000000" in screen, screen)
        check("ZMODEM" not in screen, screen)
        check(not os.path.exists(os.path.join(s.dir, "NOTES.BIN")), "a file arrived")
        check(not os.path.exists(os.path.join(s.dir, "NOTES.$$$")), "a side file was made")
        goes_on(s)
    finally:
        remote.close()
        s.close()


def cancelled(binary):
    data = data_of(600000)
    s, remote = at_the_remote(binary, data)
    try:
        command(s, "sz notes.bin")
        s.wait_for("Receiving B:NOTES.BIN", timeout=20)
        s.keys("M-r")
        s.wait_for("***Cancelled by Receiver", timeout=20)
        check(not os.path.exists(os.path.join(s.dir, "NOTES.BIN")), "the file arrived whole")
        check(len(s.file("NOTES.$$$")) < len(data), "the side file is whole")
        # sz has ended, and not well. What it had on the way is not shown as text: the
        # shell's prompt follows the receipt's last lines.
        prompt_after(s, "***Cancelled by Receiver")
        rows = s.screen()
        at = max(i for i, row in enumerate(rows) if "***Cancelled by Receiver" in row)
        # (The start-up box still stands at the right.)
        after = [row[:38].strip() for row in rows[at + 1:24] if row[:38].strip()]
        check(after and after[-1] == "remote$", "\n".join(rows))
        check(all(row.startswith("===") or row == "remote$" for row in after), "\n".join(rows))
        command(s, "echo sz-was-$?")
        rows = wait_for_match(s, r"sz-was-[0-9]", timeout=20)
        statuses = re.findall(r"sz-was-([0-9]+)", "\n".join(rows))
        check(statuses and int(statuses[0]) != 0, "\n".join(rows))
        goes_on(s)
    finally:
        remote.close()
        s.close()


def main(binary):
    received(binary)
    turned_off(binary, ["--no-zmodem-start"], None)
    turned_off(binary, [], {"MERIDOX_ZMODEM_START": "0"})
    cancelled(binary)


if __name__ == "__main__":
    if os.system("command -v sz >/dev/null 2>&1") != 0:
        print("lrzsz is not installed (tools/install-deps.sh)")
        sys.exit(77)
    main(sys.argv[1])
