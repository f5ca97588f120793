"""Drives build/meridox in tmux at 80x25 with a pty as its COM1: line.

The test plays the remote on the pty master, types with send-keys and reads the
screen with capture-pane. Every wait is bounded in time.
"""
import fcntl
import os
import re
import shutil
import struct
import subprocess
import tempfile
import termios
import time
import tty


class Session:
    def __init__(self, binary, env=None, files=None, size=(80, 25), capture_exit=False,
                 directories=(), as_nobody=False, args=()):
        """args are the program's arguments; "{line}" in one stands for the pty's path."""
        self.binary = os.path.abspath(binary)
        self.dir = tempfile.mkdtemp(prefix="meridox-e2e-")
        for name, data in (files or {}).items():
            with open(os.path.join(self.dir, name), "wb") as f:
                f.write(data)
        for name in directories:
            os.mkdir(os.path.join(self.dir, name))
        self.master, self.slave = os.openpty()
        tty.setraw(self.master)
        tty.setraw(self.slave)
        os.set_blocking(self.master, False)
        self.line_name = os.ttyname(self.slave)
        self.name = "meridox-e2e-%d" % os.getpid()
        self.socket = os.path.join(self.dir, "tmux.sock")
        environment = {
            "MERIDOX_COM1": self.line_name,
            "MERIDOX_LPT1": os.path.join(self.dir, "printer.prn"),
            "TERM": "xterm-256color",
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
        }
        environment.update(env or {})
        exports = " ".join("%s=%s" % (k, shquote(v)) for k, v in environment.items())
        program = "env %s %s" % (exports, shquote(self.binary))
        for arg in args:
            program += " " + shquote(arg.replace("{line}", self.line_name))
        if as_nobody:
            # The program runs as a user whom permissions deny, even when the tests run
            # as root: its directory and its line are opened to that user.
            import pwd
            nobody = pwd.getpwnam("nobody")
            os.chmod(self.dir, 0o777)
            os.chown(self.line_name, nobody.pw_uid, nobody.pw_gid)
            program = "setpriv --reuid=%d --regid=%d --clear-groups %s" % (
                nobody.pw_uid, nobody.pw_gid, program)
        if capture_exit:
            # Standard error and the exit status go to files of their own (exit_status()).
            program += " 2>%s; echo $? >%s" % (shquote(os.path.join(self.dir, "stderr.out")),
                                               shquote(os.path.join(self.dir, "status.out")))
        command = "cd %s && %s; sleep 30" % (shquote(self.dir), program)
        self.tmux("new-session", "-d", "-s", self.name, "-x", str(size[0]), "-y", str(size[1]),
                  command)
        self.received = b""

    def tmux(self, *args):
        return subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null"] + list(args),
                              check=True, capture_output=True, text=True).stdout

    def keys(self, *keys):
        """send-keys with tmux key names, e.g. keys("x"), keys("M-e"), keys("Enter")."""
        self.tmux("send-keys", "-t", self.name, *keys)

    def literal(self, text):
        self.tmux("send-keys", "-t", self.name, "-l", text)

    def screen(self):
        """The 25 rows of the pane as text."""
        return self.tmux("capture-pane", "-p", "-t", self.name).split("\n")[:25]

    def resize(self, columns, rows):
        self.tmux("resize-window", "-t", self.name, "-x", str(columns), "-y", str(rows))

    def raw_screen(self):
        """The pane with its escape sequences (colours), to see that it stays sound."""
        return self.tmux("capture-pane", "-p", "-e", "-t", self.name)

    def wait_for(self, text, timeout=10.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            rows = self.screen()
            if any(text in row for row in rows):
                return rows
            time.sleep(0.05)
        raise AssertionError("not on screen within %.0fs: %r\n%s" % (timeout, text, "\n".join(self.screen())))

    def send(self, data):
        """The remote sends bytes down the line."""
        view = memoryview(data)
        deadline = time.monotonic() + 10
        while view and time.monotonic() < deadline:
            try:
                n = os.write(self.master, view)
                view = view[n:]
            except BlockingIOError:
                time.sleep(0.01)

    def read_line(self, count, timeout=5.0):
        """What the program sent on the line, until count bytes have arrived."""
        deadline = time.monotonic() + timeout
        while len(self.received) < count and time.monotonic() < deadline:
            try:
                self.received += os.read(self.master, 4096)
            except (BlockingIOError, OSError):
                time.sleep(0.02)
        return self.received

    def wait_for_unread(self, count=1, timeout=10.0):
        """Until count bytes the remote sent wait unread at the program's end of the line."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            waiting = struct.unpack("i", fcntl.ioctl(self.slave, termios.TIOCINQ, b"\0" * 4))[0]
            if waiting >= count:
                return
            time.sleep(0.02)
        raise AssertionError("%d bytes did not come to the line within %.0fs" % (count, timeout))

    def exit_status(self, timeout=10.0):
        """With capture_exit: the exit status and standard error once the program ended."""
        deadline = time.monotonic() + timeout
        path = os.path.join(self.dir, "status.out")
        while time.monotonic() < deadline:
            if os.path.exists(path):
                with open(path) as f:
                    text = f.read()
                if text.endswith("\n"):
                    with open(os.path.join(self.dir, "stderr.out")) as f:
                        return int(text), f.read()
            time.sleep(0.05)
        raise AssertionError("the program did not end within %.0fs" % timeout)

    def program_pid(self):
        """The pid of the meridox process in the pane."""
        shell = int(self.tmux("display-message", "-p", "-t", self.name, "#{pane_pid}").strip())
        children = subprocess.run(["pgrep", "-P", str(shell)], capture_output=True,
                                  text=True).stdout.split()
        for child in children:
            with open("/proc/%s/comm" % child) as f:
                if f.read().strip() == "meridox":
                    return int(child)
        raise AssertionError("meridox is not running")

    def file(self, name):
        with open(os.path.join(self.dir, name), "rb") as f:
            return f.read()

    def close(self):
        try:
            self.tmux("kill-server")
        except subprocess.CalledProcessError:
            pass
        os.close(self.master)
        os.close(self.slave)
        shutil.rmtree(self.dir, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


DEFAULTS = [("Baud rate", "300"), ("Parity", "E"), ("Data bits", "7"), ("Stop bits", "1"),
            ("Echo", "N"), ("Messages", "N"), ("Strip #1", "0"), ("Replace #1", "0"),
            ("Strip #2", "0"), ("Replace #2", "0"), ("Strip #3", "0"), ("Replace #3", "0"),
            ("Pacing p=", ""), ("Logged drive", "B:"), ("Margin width", "70"),
            ("Screendump file", "B:SCRNDUMP.MDX"), ("Redial delay", "20"),
            ("Connect prompt", "CONNECT"), ("Line 25 help", "Y"), ("Foreground", "7"),
            ("Background", "0"), ("High inten.", "15"), ("Print port", "LPT1:"),
            ("Print init.", ""), ("Print width", "80"), ("Comm. port", "COM1:"),
            ("Comm. init.", ",CS,DS"), ("Modem init.", ""), ("C/R subst.", "}")]


def defaults_file(**changes):
    """meridox.def with the built-in values, some changed: defaults_file(Parity="N")."""
    changes = {k.replace("_", " "): v for k, v in changes.items()}
    lines = ['"INITIALIII"'] + ['"%s","%s"' % (name, changes.get(name, value))
                                for name, value in DEFAULTS] + ['"INITIALIII"']
    return ("\r\n".join(lines) + "\r\n").encode()


def wait_for_file(session, name, size, timeout=10.0):
    """The file's bytes once it holds at least size bytes."""
    deadline = time.monotonic() + timeout
    data = b""
    while time.monotonic() < deadline:
        try:
            data = session.file(name)
        except FileNotFoundError:
            data = b""
        if len(data) >= size:
            return data
        time.sleep(0.05)
    raise AssertionError("%s holds %d bytes, not %d" % (name, len(data), size))


def shquote(text):
    return "'" + text.replace("'", "'\\''") + "'"


def colours_at(raw, at):
    """The foreground and background SGR numbers in force at offset at of a
    capture-pane -e picture, None for the pane's default."""
    fg = bg = None
    for match in re.finditer(r"\x1b\[([0-9;]*)m", raw[:at]):
        for code in (int(c) if c else 0 for c in match.group(1).split(";")):
            if code == 0:
                fg = bg = None
            elif 30 <= code <= 37 or 90 <= code <= 97:
                fg = code
            elif code == 39:
                fg = None
            elif 40 <= code <= 47 or 100 <= code <= 107:
                bg = code
            elif code == 49:
                bg = None
    return fg, bg


def check(condition, message):
    if not condition:
        raise AssertionError(message)
