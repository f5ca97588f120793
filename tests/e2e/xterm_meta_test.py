"""Alt keys in a stock xterm (metaSendsEscape off, as xterm ships) under Xvfb, typed
with xdotool: the program asks xterm for meta-sends-escape at start-up, so Alt-P opens
the parameters screen and Alt-= and Alt-1 set and send a temporary string, with no stray
byte on the line; at the end xterm's own setting is restored.

The program's screen output is followed in xterm's log (-l), the line on the pty.
Skipped (status 77) when Xvfb, xterm or xdotool is missing."""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import termios
import time
import tty

from harness import check

TITLE = "meridox-xterm-%d" % os.getpid()


def free_display():
    for n in range(90 + os.getpid() % 100, 400):
        if not os.path.exists("/tmp/.X11-unix/X%d" % n) and not os.path.exists("/tmp/.X%d-lock" % n):
            return ":%d" % n
    raise AssertionError("no free X display")


def wait(condition, what, timeout=20.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.05)
    raise AssertionError("not within %.0fs: %s" % (timeout, what))


class Xterm:
    def __init__(self, binary):
        self.dir = tempfile.mkdtemp(prefix="meridox-xterm-")
        self.display = free_display()
        self.env = dict(os.environ, DISPLAY=self.display)
        self.xvfb = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "1280x1024x24",
                                      "-nolisten", "tcp"], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        self.xterm = None
        self.master, self.slave = os.openpty()
        tty.setraw(self.master)
        tty.setraw(self.slave)
        os.set_blocking(self.master, False)
        self.received = b""
        self.log = os.path.join(self.dir, "xterm.log")
        wait(lambda: self.xdotool("getdisplaygeometry", check=False).returncode == 0,
             "Xvfb answering")
        program = ["env", "MERIDOX_COM1=" + os.ttyname(self.slave),
                   "MERIDOX_LPT1=" + os.path.join(self.dir, "printer.prn"),
                   os.path.abspath(binary)]
        # xterm as it ships: Alt is Meta, Meta sets the eighth bit, a UTF-8 locale.
        self.xterm = subprocess.Popen(
            ["xterm", "-title", TITLE, "-geometry", "80x25", "-fa", "", "-xrm",
             "XTerm*metaSendsEscape: false", "-xrm", "XTerm*eightBitInput: true",
             "-xrm", "XTerm*altIsNotMeta: false",
             "-l", "-lf", self.log, "-e"] + program,
            cwd=self.dir, env=dict(self.env, TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8"),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = wait(lambda: self.xdotool("search", "--name", TITLE,
                                                check=False).stdout.split(), "the xterm window")[0]
        self.xdotool("windowfocus", "--sync", self.window, check=False)
        self.xdotool("mousemove", "--window", self.window, "20", "20")

    def xdotool(self, *args, check=True):
        return subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True,
                              text=True, check=check)

    def key(self, *names):
        """Keys as X keysyms, typed through the X server: "alt+p", "1", "Return"."""
        self.xdotool("windowfocus", self.window, check=False)
        self.xdotool("key", "--delay", "40", *names)

    def output(self):
        """What the program has written to xterm so far."""
        try:
            with open(self.log, "rb") as f:
                return f.read()
        except FileNotFoundError:
            return b""

    def wait_for(self, text, timeout=20.0):
        data = text.encode()
        wait(lambda: data in self.output(), "on the screen: %r" % text, timeout)

    def line(self):
        while True:
            try:
                chunk = os.read(self.master, 4096)
            except (BlockingIOError, OSError):
                return self.received
            if not chunk:
                return self.received
            self.received += chunk

    def speed(self):
        return termios.tcgetattr(self.slave)[5]

    def close(self):
        for process in (self.xterm, self.xvfb):
            if process and process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        os.close(self.master)
        os.close(self.slave)
        shutil.rmtree(self.dir, ignore_errors=True)


def main(binary):
    if not all(shutil.which(tool) for tool in ("Xvfb", "xterm", "xdotool")):
        print("Xvfb, xterm or xdotool missing: skipped")
        sys.exit(77)
    x = Xterm(binary)
    try:
        x.wait_for("Hit any key to continue ...")
        x.key("x")
        x.wait_for("===Proceed ...")

        # Alt-P: the parameters screen; option 4 puts the line at 1200 bit/s.
        x.key("alt+p")
        x.wait_for("===COMMUNICATIONS PARAMETERS===")
        x.wait_for("Choose:")
        x.key("4")
        wait(lambda: x.speed() == termios.B1200, "the line at 1200 bit/s")
        x.wait_for("New parameters are:")
        check(x.line() == b"", "sent on the line: %r" % x.received)

        # Alt-= sets temporary string 1, Alt-1 sends it.
        before = len(x.output())
        x.key("alt+equal")
        wait(lambda: b"set Alt-(1-0):" in x.output()[before:], "the Alt-= prompt")
        x.key("1")
        wait(lambda: b" Alt- 1 " in x.output()[before:], "the entry of Alt-1")
        x.key("h", "i", "Return")
        x.key("alt+1")
        wait(lambda: b"hi" in x.line(), "the temporary string on the line")
        # Alt-K and Alt-J are the key directory, not 0x89 and 0x8A on the line.
        x.key("alt+k")
        x.wait_for("===FUNCTION KEY DIRECTORY===")
        x.key("x")
        x.key("alt+1")
        wait(lambda: x.line().count(b"hi") == 2, "the string sent again")
        check(x.line() == b"hihi", "the line got %r" % x.received)

        x.key("alt+x")
        x.wait_for("Do you want to do this (y/n)?")
        x.key("y")
        wait(lambda: x.xterm.poll() is not None, "xterm closing with the program", timeout=30)
        output = x.output()
        check(b"\x1b[?1036s\x1b[?1036h" in output, "meta-sends-escape not asked for")
        check(output.rfind(b"\x1b[?1036r") > output.rfind(b"\x1b[?1036h"),
              "xterm's own meta setting not restored at the end")
    finally:
        x.close()
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(sys.argv[1])
