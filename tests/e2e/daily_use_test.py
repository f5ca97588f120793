"""Daily use, started as the README's first screen says: a pty given as the device on
the command line at 115200,O,8,2 (stty on the pty shows the line, meridox.def keeps its
300 baud), 500 lines scrolled back across and a word found in them, the hex view and
back; a telnet host on 127.0.0.1 given as HOST:PORT is dialed through the built-in
modem; a capture given on the command line holds what came."""
import os
import subprocess
import sys
import time

from harness import Session, check, defaults_file, wait_for_file

HERE = os.path.dirname(os.path.abspath(__file__))
TELNET_HOST = os.path.join(HERE, "..", "transfer", "telnet_host.py")


def start(s):
    s.wait_for("Hit any key to continue ...")
    s.keys("x")
    s.wait_for("===Proceed ...")


def wait_gone(s, text, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if not any(text in row for row in s.screen()):
            return
        time.sleep(0.05)
    raise AssertionError("still on screen: %r\n%s" % (text, "\n".join(s.screen())))


def device_on_the_command_line(binary):
    # MERIDOX_COM1 names the modem: only the command line can make the pty the line.
    with Session(binary, env={"MERIDOX_COM1": "modem"}, files={"meridox.def": defaults_file()},
                 args=["-l", "115200,O,8,2", "-c", "session.log", "{line}"]) as s:
        start(s)
        settings = subprocess.run(["stty", "-a", "-F", s.line_name], capture_output=True,
                                  text=True, check=True).stdout
        check("speed 115200 baud" in settings, "stty: %r" % settings[:200])
        # The pty starts raw at 8N1. A Linux pty keeps cs8 and -parenb whatever it is
        # told, but takes the odd-parity flag and the two stop bits.
        words = settings.split()
        check("parodd" in words and "cstopb" in words, "stty: not O2: %r" % settings[:400])
        check(b'"Baud rate","300"' in s.file("meridox.def"), "meridox.def was changed")
        check(any("Receiving session.log" in row for row in s.screen()),
              "no capture on line 25:\n%s" % "\n".join(s.screen()))

        # What is typed goes down the line.
        s.literal("hi")
        check(s.read_line(2).endswith(b"hi"), "typed: %r" % s.received)

        # 500 lines, one of them with the word; the last on the screen.
        lines = b"".join(b"line %d%s\r\n" % (i, b" the Zebra crossed" if i == 123 else b"")
                         for i in range(1, 501))
        s.send(lines)
        s.wait_for("line 500")
        wait_for_file(s, "session.log", len(lines))
        s.keys("M-b")
        s.wait_for("===SCROLLBACK===")
        s.literal("/zebra")
        s.keys("Enter")
        rows = s.wait_for("line 123 the Zebra crossed")
        check(not any("line 500" in row for row in rows), "the view did not move back")
        # What arrives meanwhile is captured, and shown once the view is left.
        s.send(b"while away\r\n")
        wait_for_file(s, "session.log", len(lines) + len(b"while away\r\n"))
        check(not any("while away" in row for row in s.screen()), "shown inside the view")
        s.keys("Escape")
        wait_gone(s, "===SCROLLBACK===")
        s.wait_for("while away")

        # The hex view and back; the capture gets the text either way.
        s.keys("M-h")
        s.wait_for("===HEX VIEW ON===")
        s.send(b"Hello, hex\r\n")
        s.wait_for("00000000  48 65 6c 6c 6f 2c 20 68  65 78 0d 0a              |Hello, hex..|")
        s.keys("M-h")
        s.wait_for("===HEX VIEW OFF===")
        s.send(b"plain again\r\n")
        s.wait_for("plain again")
        data = wait_for_file(s, "session.log", len(lines) + 37)
        check(data.endswith(b"while away\r\nHello, hex\r\nplain again\r\n"), "capture: %r" % data[-60:])


def host_on_the_command_line(binary):
    work = os.path.dirname(os.path.abspath(binary))
    port_file = os.path.join(work, "daily-use-host.%d.port" % os.getpid())
    host = subprocess.Popen(
        [sys.executable, TELNET_HOST, "--port-file", port_file, "--", "sh", "-c",
         "echo WELCOME TO THE BOARD; answer=$(head -c 5); echo GOT $answer; sleep 2"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 10
        while not (os.path.exists(port_file) and open(port_file).read().strip()):
            check(time.monotonic() < deadline, "the telnet host gave no port")
            time.sleep(0.05)
        port = int(open(port_file).read().strip())
        # MERIDOX_COM1 names the pty: a host on the command line is dialed by the modem.
        with Session(binary, args=["127.0.0.1:%d" % port]) as s:
            start(s)
            s.wait_for("===DIALING 127.0.0.1:%d" % port)
            s.wait_for("WELCOME TO THE BOARD", timeout=15)
            s.literal("guest")
            s.keys("Enter")
            s.wait_for("GOT guest", timeout=10)
            check(s.received == b"" and s.read_line(1, timeout=0.2) == b"",
                  "the pty got bytes meant for the host: %r" % s.received)
    finally:
        host.kill()
        host.wait()
        if os.path.exists(port_file):
            os.remove(port_file)


def main(binary):
    device_on_the_command_line(binary)
    host_on_the_command_line(binary)


if __name__ == "__main__":
    main(sys.argv[1])
    print("1 passed, 0 failed")
