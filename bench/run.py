#!/usr/bin/env python3
"""Runs every benchmark of MERIDOX and prints one table.

1. The receive path under Google Benchmark (bench/receive_path_bench.cpp), in MiB/s.
2. The whole program against picocom, each on a host pseudo-terminal of 80x25 that is
   drained as fast as possible, with COM1: on a second pty pair:
   - flood: 8 MiB of text lines written into the line, ending with a marker line;
     MiB/s, CPU seconds per MiB, host-terminal bytes per received byte, peak RSS,
     and whether the final screen shows the last lines sent;
   - idle: nothing sent for 10 s; CPU seconds;
   - keystroke latency: 200 keys typed one by one, the time until each leaves on the
     line; median and 99th percentile;
   - line-to-screen latency: 200 bytes written into the quiet line one by one, the time
     until each shows on the host terminal; median and 99th percentile.
3. A capture run of the same flood through the receive path, checked against the flood.
4. The floor: socat relaying the same flood from the line to its host terminal
   unchanged (no screen of its own), flood only.
5. File transfer (transfer_runs.py): the flood with capture off and on (and socat
   copying the same flood from a pty into a file beside them), transmissions.
6. XMODEM (xmodem_runs.py): 1 MiB from sx and to rx over a pty, next to lrzsz's own
   sx -> rx over the same kind of pty, and 128 KiB from sx through a relay that
   corrupts one byte in a thousand, next to sx -> rx through the same relay.
7. ZMODEM (zmodem_runs.py): 8 MiB to rz and from sz over a pty next to lrzsz's own
   sz -> rz, the share of a 115,200 bit/s line the sender gets, and 1 MiB to rz through
   a relay that corrupts one byte in a thousand, next to sz -> rz through it.

Targets are printed beside the figures; they never fail the run. Standard library only.
Run as root so that picocom can be installed when it is missing:

    python3 bench/run.py            # builds build-bench, runs everything
    python3 bench/run.py --help     # sizes, build directory, skipping the build
"""
import argparse
import fcntl
import json
import os
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import time
import tty

import transfer_runs
import xmodem_runs
import zmodem_runs

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROWS, COLUMNS = 25, 80
MARKER = b"=MERIDOX/BENCH:END-OF-FLOOD="
XON, XOFF = 0x11, 0x13
MIB = 1 << 20


# ----------------------------------------------------------------------------------
# A small terminal screen: enough of xterm to replay what a curses program or a plain
# byte stream leaves on an 80x25 terminal, so the last screen can be checked.

TOKEN = re.compile(
    r"\x1b\[([0-?]*)([ -/]*)([@-~])"  # CSI
    r"|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)?"  # OSC
    r"|\x1b[ -/]+[0-~]"  # designations such as ESC ( B
    r"|\x1b[0-~]"  # two-character escapes
    r"|\x1b"  # a lone ESC at the end
    r"|[\x00-\x1f\x7f]"  # controls
    r"|[^\x00-\x1f\x7f\x1b]+"  # text
)


class Screen:
    def __init__(self, rows=ROWS, columns=COLUMNS):
        self.rows, self.columns = rows, columns
        self.reset()

    def reset(self):
        self.cells = [[" "] * self.columns for _ in range(self.rows)]
        self.row = self.column = 0
        self.top, self.bottom = 0, self.rows - 1
        self.pending_wrap = False
        self.saved = (0, 0)
        self.last = " "

    def blank(self):
        return [" "] * self.columns

    def text(self):
        return ["".join(r).rstrip() for r in self.cells]

    def feed(self, data):
        for m in TOKEN.finditer(data.decode("utf-8", errors="replace")):
            token = m.group(0)
            if m.group(3) is not None:
                self.csi(m.group(1), m.group(3))
            elif token[0] == "\x1b":
                self.escape(token)
            elif len(token) == 1 and (token < " " or token == "\x7f"):
                self.control(token)
            else:
                self.write(token)

    def write(self, text):
        self.last = text[-1]
        while text:
            if self.pending_wrap:
                self.pending_wrap = False
                self.column = 0
                self.index()
            n = min(len(text), self.columns - self.column)
            self.cells[self.row][self.column:self.column + n] = list(text[:n])
            text = text[n:]
            if self.column + n >= self.columns:
                self.column = self.columns - 1
                self.pending_wrap = True
            else:
                self.column += n

    def index(self):
        if self.row == self.bottom:
            self.scroll_up(1)
        elif self.row < self.rows - 1:
            self.row += 1

    def reverse_index(self):
        if self.row == self.top:
            self.scroll_down(1)
        elif self.row > 0:
            self.row -= 1

    def scroll_up(self, n, at=None):
        at = self.top if at is None else at
        for _ in range(min(n, self.bottom - at + 1)):
            del self.cells[at]
            self.cells.insert(self.bottom, self.blank())

    def scroll_down(self, n, at=None):
        at = self.top if at is None else at
        for _ in range(min(n, self.bottom - at + 1)):
            del self.cells[self.bottom]
            self.cells.insert(at, self.blank())

    def control(self, c):
        if c == "\r":
            self.column, self.pending_wrap = 0, False
        elif c in "\n\x0b\x0c":
            self.pending_wrap = False
            self.index()
        elif c == "\b":
            self.pending_wrap = False
            self.column = max(0, self.column - 1)
        elif c == "\t":
            self.column = min(self.columns - 1, (self.column // 8 + 1) * 8)

    def escape(self, token):
        if len(token) != 2:
            return
        kind = token[1]
        if kind == "7":
            self.saved = (self.row, self.column)
        elif kind == "8":
            self.row, self.column = self.saved
            self.pending_wrap = False
        elif kind == "M":
            self.reverse_index()
        elif kind == "D":
            self.index()
        elif kind == "E":
            self.column = 0
            self.index()
        elif kind == "c":
            self.reset()

    def csi(self, raw, final):
        if raw.startswith(("?", ">", "=", "<")):
            return  # private modes: the alternate screen, the cursor, keypad
        p = [int(x) if x.isdigit() else 0 for x in raw.split(";")] if raw else []

        def arg(i, default=1):
            return p[i] if len(p) > i and p[i] else default

        n = arg(0)
        self.pending_wrap = False
        row, col = self.row, self.column
        if final in "Hf":
            self.row = min(self.rows - 1, arg(0) - 1)
            self.column = min(self.columns - 1, arg(1) - 1)
        elif final == "A":
            limit = self.top if row >= self.top else 0
            self.row = max(limit, row - n)
        elif final in "Be":
            limit = self.bottom if row <= self.bottom else self.rows - 1
            self.row = min(limit, row + n)
        elif final in "Ca":
            self.column = min(self.columns - 1, col + n)
        elif final == "D":
            self.column = max(0, col - n)
        elif final == "E":
            self.row, self.column = min(self.rows - 1, row + n), 0
        elif final == "F":
            self.row, self.column = max(0, row - n), 0
        elif final in "G`":
            self.column = min(self.columns - 1, n - 1)
        elif final == "d":
            self.row = min(self.rows - 1, n - 1)
        elif final == "K":
            mode = arg(0, 0)
            line = self.cells[row]
            if mode == 0:
                line[col:] = [" "] * (self.columns - col)
            elif mode == 1:
                line[:col + 1] = [" "] * (col + 1)
            else:
                self.cells[row] = self.blank()
        elif final == "J":
            mode = arg(0, 0)
            if mode == 0:
                self.cells[row][col:] = [" "] * (self.columns - col)
                for r in range(row + 1, self.rows):
                    self.cells[r] = self.blank()
            elif mode == 1:
                self.cells[row][:col + 1] = [" "] * (col + 1)
                for r in range(row):
                    self.cells[r] = self.blank()
            else:
                self.cells = [self.blank() for _ in range(self.rows)]
        elif final == "r":
            self.top = arg(0) - 1
            self.bottom = min(self.rows - 1, arg(1, self.rows) - 1)
            if self.top >= self.bottom:
                self.top, self.bottom = 0, self.rows - 1
            self.row = self.column = 0
        elif final == "L":
            if self.top <= row <= self.bottom:
                self.scroll_down(n, row)
            self.column = 0
        elif final == "M":
            if self.top <= row <= self.bottom:
                self.scroll_up(n, row)
            self.column = 0
        elif final == "P":
            line = self.cells[row]
            n = min(n, self.columns - col)
            line[col:] = line[col + n:] + [" "] * n
        elif final == "@":
            line = self.cells[row]
            n = min(n, self.columns - col)
            line[col:] = [" "] * n + line[col:self.columns - n]
        elif final == "X":
            n = min(n, self.columns - col)
            self.cells[row][col:col + n] = [" "] * n
        elif final == "S":
            self.scroll_up(n)
        elif final == "T":
            self.scroll_down(n)
        elif final == "b":
            self.write(self.last * n)
        elif final == "s":
            self.saved = (row, col)
        elif final == "u":
            self.row, self.column = self.saved
        # m (colours), h/l, n, t, q and the rest do not change the text.


def replay(data):
    screen = Screen()
    screen.feed(data)
    return screen.text()


# ----------------------------------------------------------------------------------
# The flood: numbered text lines, then the marker line.

def make_flood(size):
    """size bytes of numbered lines of 28 to 77 characters in CR LF, the last of them
    the marker line."""
    pieces, total, n = [], 0, 0
    filler = "".join(chr(c) for c in range(ord("!"), ord("~") + 1))
    tail = MARKER + b"\r\n"
    while total < size - len(tail) - 150:
        width = 20 + (n * 37) % 50
        start = (n * 11) % (len(filler) - width)
        line = ("%07d " % n + filler[start:start + width]).encode() + b"\r\n"
        pieces.append(line)
        total += len(line)
        n += 1
    # Two padding lines bring the flood to its size exactly, each shorter than a row.
    rest = size - len(tail) - total
    for length in (rest // 2, rest - rest // 2):
        pieces.append(filler[:length - 2].encode() + b"\r\n")
    pieces.append(tail)
    data = b"".join(pieces)
    assert len(data) == size
    return data


def last_lines(flood, count):
    lines = flood.decode().split("\r\n")
    return lines[-count - 1:-1]  # the text is followed by one empty piece


# ----------------------------------------------------------------------------------
# Processes on pseudo-terminals.

def cpu_seconds(pid):
    """CPU time of all threads of pid, in seconds (scheduler nanoseconds)."""
    total = 0
    try:
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
    except (FileNotFoundError, ProcessLookupError):
        pass
    return total / 1e9


def peak_rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


class Run:
    """A program with its host terminal on one pty and COM1: on another."""

    def __init__(self, name, command, env=None, cwd=None):
        """command and env are functions of the line's device path."""
        self.name = name
        self.host, host_slave = os.openpty()
        fcntl.ioctl(host_slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        self.line, self.line_slave = os.openpty()
        tty.setraw(self.line)
        tty.setraw(self.line_slave)
        for fd in (self.host, self.line):
            os.set_blocking(fd, False)
        environment = {k: v for k, v in os.environ.items() if not k.startswith("MERIDOX_")}
        environment.update({"TERM": "xterm-256color", "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8",
                            "LINES": str(ROWS), "COLUMNS": str(COLUMNS)})
        line_path = os.ttyname(self.line_slave)
        environment.update(env(line_path) if env else {})

        def controlling_tty():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.proc = subprocess.Popen(command(line_path), cwd=cwd,
                                     env=environment, stdin=host_slave, stdout=host_slave,
                                     stderr=host_slave, preexec_fn=controlling_tty,
                                     close_fds=True)
        os.close(host_slave)
        self.output = bytearray()
        self.from_line = bytearray()
        self.last_output = time.monotonic()

    def drain(self, timeout):
        """Reads what is waiting on both masters, waiting at most timeout seconds for
        the first byte. True when anything came from the host terminal."""
        got = False
        ready, _, _ = select.select([self.host, self.line], [], [], timeout)
        for fd in ready:
            try:
                chunk = os.read(fd, 1 << 16)
            except (BlockingIOError, OSError):
                continue
            if fd == self.host:
                self.output += chunk
                self.last_output = time.monotonic()
                got = True
            else:
                self.from_line += chunk
        return got

    def settle(self, quiet=0.3, text=None, timeout=15.0):
        """Drains until the host terminal has been quiet for a while (and, given text,
        until the replayed screen shows it)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            self.drain(0.05)
            if time.monotonic() - self.last_output >= quiet:
                if text is None or any(text in row for row in replay(bytes(self.output))):
                    return
        raise RuntimeError("%s: screen did not settle%s; it shows:\n%s" % (
            self.name, " on %r" % text if text else "", "\n".join(replay(bytes(self.output)))))

    def idle(self, seconds):
        before = cpu_seconds(self.proc.pid)
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            self.drain(max(0.0, deadline - time.monotonic()))
        return cpu_seconds(self.proc.pid) - before

    def latency(self, keys):
        """Types keys one by one; seconds from each write to its arrival on the line."""
        samples = []
        letters = b"abcdefghijklmnopqrstuvwxyz"
        for i in range(keys):
            key = letters[i % len(letters)]
            self.settle_line()
            self.from_line.clear()
            start = time.perf_counter()
            os.write(self.host, bytes([key]))
            deadline = start + 2.0
            while time.perf_counter() < deadline:
                ready, _, _ = select.select([self.line, self.host], [], [], 0.5)
                now = time.perf_counter()
                if self.line in ready:
                    chunk = os.read(self.line, 4096)
                    if key in chunk:
                        samples.append(now - start)
                        break
                if self.host in ready:
                    self.drain(0)
            else:
                raise RuntimeError("%s: key %r never reached the line" % (self.name, chr(key)))
            time.sleep(0.005)  # keys typed one at a time, not a burst
        return samples

    def echo_latency(self, count):
        """Writes bytes into the line one by one, on a quiet line and a quiet screen;
        seconds from each write until the host terminal shows it."""
        samples = []
        letters = b"ABCDEFGHIJKLMNOPQRSTUVWXYZ"
        for i in range(count):
            byte = letters[i % len(letters)]
            self.settle_line()
            start = time.perf_counter()
            os.write(self.line, bytes([byte]))
            deadline = start + 2.0
            while time.perf_counter() < deadline:
                ready, _, _ = select.select([self.host], [], [], 0.5)
                now = time.perf_counter()
                if ready:
                    try:
                        chunk = os.read(self.host, 1 << 16)
                    except (BlockingIOError, OSError):
                        continue
                    self.output += chunk
                    if byte in chunk:
                        samples.append(now - start)
                        break
            else:
                raise RuntimeError("%s: byte %r never reached the screen" % (self.name, chr(byte)))
            # Every 70 bytes a line end, so the screen scrolls now and then as it would.
            if i % 70 == 69:
                os.write(self.line, b"\r\n")
            time.sleep(0.005)
        return samples

    def settle_line(self):
        while True:
            ready, _, _ = select.select([self.line, self.host], [], [], 0)
            if not ready:
                return
            self.drain(0)

    def flood(self, data, quiet=0.5, timeout=300.0):
        """Writes data into the line while draining both masters. Returns a dict of
        the figures; the end is when the marker shows on the host terminal (or, should
        a frame split it, the last host output once everything was taken in)."""
        poller = select.poll()
        poller.register(self.host, select.POLLIN)
        poller.register(self.line, select.POLLIN | select.POLLOUT)
        view = memoryview(data)
        written = 0
        output_before = len(self.output)
        pacing = {XOFF: 0, XON: 0}
        marker_at = None
        cpu_before = cpu_seconds(self.proc.pid)
        start = time.monotonic()
        deadline = start + timeout
        while True:
            now = time.monotonic()
            if now > deadline:
                raise RuntimeError("%s: flood not shown within %.0f s" % (self.name, timeout))
            if written == len(data):
                if marker_at is not None and now - self.last_output >= 0.2:
                    break
                if marker_at is None and now - self.last_output >= quiet:
                    break
            for fd, event in poller.poll(50):
                if fd == self.host and event & (select.POLLIN | select.POLLHUP):
                    try:
                        chunk = os.read(self.host, 1 << 16)
                    except (BlockingIOError, OSError):
                        continue
                    searched_from = max(output_before, len(self.output) - len(MARKER))
                    self.output += chunk
                    self.last_output = time.monotonic()
                    if marker_at is None and self.output.find(MARKER, searched_from) >= 0:
                        marker_at = self.last_output
                elif fd == self.line:
                    if event & select.POLLIN:
                        try:
                            chunk = os.read(self.line, 1 << 16)
                        except (BlockingIOError, OSError):
                            chunk = b""
                        for b in chunk:
                            if b in pacing:
                                pacing[b] += 1
                    if event & select.POLLOUT and written < len(data):
                        try:
                            written += os.write(self.line, view[written:written + (1 << 16)])
                        except BlockingIOError:
                            pass
                        if written == len(data):
                            poller.modify(self.line, select.POLLIN)
        end = marker_at if marker_at is not None else self.last_output
        seconds = end - start
        return {
            "seconds": seconds,
            "mib_per_s": len(data) / MIB / seconds,
            "cpu_s": cpu_seconds(self.proc.pid) - cpu_before,
            "host_bytes": len(self.output) - output_before,
            "peak_rss_kib": peak_rss_kib(self.proc.pid),
            "marker_seen": marker_at is not None,
            "xoff": pacing[XOFF],
            "xon": pacing[XON],
        }

    def close(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=3)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        for fd in (self.host, self.line, self.line_slave):
            os.close(fd)


def host_is_raw(fd):
    return not termios.tcgetattr(fd)[3] & termios.ICANON


def interleaved_latency(runs, keys):
    """Keystroke and line-to-screen latency of several running programs, one key (or
    one byte) to each in turn, so that a busy machine weighs on all of them alike.
    Returns a dict of figures for each run."""
    keyed = {run.name: [] for run in runs}
    echoed = {run.name: [] for run in runs}
    # Each round in the other order, so that neither program is always the one that
    # comes right after the other (or right after the rig's own pause).
    for i in range(keys):
        for run in (runs if i % 2 == 0 else runs[::-1]):
            keyed[run.name] += run.latency(1)
    for i in range(keys):
        for run in (runs if i % 2 == 0 else runs[::-1]):
            echoed[run.name] += run.echo_latency(1)
    figures = {}
    for run in runs:
        figures[run.name] = {
            "latency_median_ms": statistics.median(keyed[run.name]) * 1e3,
            "latency_p99_ms": percentile99(keyed[run.name]) * 1e3,
            "echo_median_ms": statistics.median(echoed[run.name]) * 1e3,
            "echo_p99_ms": percentile99(echoed[run.name]) * 1e3,
        }
    return figures


def interleaved_floods(runs, flood, floods):
    """The flood into each running program in turn, floods rounds, each round in the
    other order: the load of the machine at any time weighs on every program alike, and
    every program's host terminal and line are drained by the same loop (Run.flood).
    Returns the list of flood figures of each run, by name."""
    figures = {run.name: [] for run in runs}
    for i in range(floods):
        for run in (runs if i % 2 == 0 else runs[::-1]):
            figures[run.name].append(run.flood(flood))
    return figures


def flood_figures(floods, flood):
    """The figures of the flood of median throughput, with the spread of all of them."""
    runs = sorted(floods, key=lambda r: r["mib_per_s"])
    result = dict(runs[len(runs) // 2])
    result["marker_seen"] = all(r["marker_seen"] for r in runs)
    result["floods_mib_per_s"] = [r["mib_per_s"] for r in runs]
    result["flood_spread"] = runs[-1]["mib_per_s"] / runs[0]["mib_per_s"]
    result["cpu_s_per_mib"] = result["cpu_s"] / (len(flood) / MIB)
    result["host_per_byte"] = result["host_bytes"] / len(flood)
    return result


def measure(run, latency, flood, idle_cpu_s, floods):
    """The figures of a program whose latency, idle CPU and floods were taken; closes
    it."""
    try:
        result = {"idle_cpu_s": idle_cpu_s}
        result.update(latency)
        result.update(flood_figures(floods, flood))
        screen = replay(bytes(run.output))
        result["screen"] = screen
        result["last_lines_shown"] = shows_last_lines(screen, flood)
        return result
    finally:
        run.close()


def percentile99(samples):
    return sorted(samples)[max(0, int(len(samples) * 0.99 + 0.5) - 1)]


def shows_last_lines(screen, flood, count=20):
    """True when a run of rows on the screen ends with the marker line and the rows
    above it are the flood's last lines before it."""
    expected = last_lines(flood, count + 1)
    if MARKER.decode() not in screen:
        return False
    at = screen.index(MARKER.decode())
    shown = screen[max(0, at - count):at + 1]
    return len(shown) >= 10 and shown == expected[-len(shown):]


def start_meridox(binary, workdir):
    def start():
        run = Run("meridox", lambda line: [binary], cwd=workdir,
                  env=lambda line: {"MERIDOX_COM1": line,
                                    "MERIDOX_LPT1": os.path.join(workdir, "printer.prn")})
        run.settle(text="Hit any key to continue ...")
        os.write(run.host, b"x")
        run.settle(text="===Proceed ...")
        return run
    return start


def start_socat(workdir):
    def start():
        run = Run("socat", lambda line: ["socat", "-b65536", "STDIO,raw,echo=0",
                                         "%s,raw,echo=0" % line], cwd=workdir)
        deadline = time.monotonic() + 10
        while not host_is_raw(run.host):
            if time.monotonic() > deadline:
                raise RuntimeError("socat did not take the terminal")
            run.drain(0.02)
        return run
    return start


def start_picocom(workdir):
    def start():
        run = Run("picocom", lambda line: ["picocom", "--quiet", "--noreset", line], cwd=workdir)
        deadline = time.monotonic() + 10
        while not host_is_raw(run.host):
            if time.monotonic() > deadline:
                raise RuntimeError("picocom did not take the terminal")
            run.drain(0.02)
        run.settle(quiet=0.3)
        return run
    return start


# ----------------------------------------------------------------------------------
# Building, the receive-path benchmark and the table.

def ensure_picocom():
    if shutil.which("picocom"):
        return
    if os.geteuid() != 0:
        sys.exit("picocom is missing: run as root to have it installed, or apt-get install picocom")
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    if subprocess.run(["apt-get", "install", "-y", "picocom"], env=env).returncode != 0:
        subprocess.run(["apt-get", "update"], env=env, check=True)
        subprocess.run(["apt-get", "install", "-y", "picocom"], env=env, check=True)


def build(build_dir):
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-DMERIDOX_BENCH=ON"], check=True,
                   stdout=subprocess.DEVNULL)
    # At most four jobs: the machine may be shared.
    subprocess.run(["cmake", "--build", build_dir, "-j%d" % min(4, os.cpu_count() or 2), "--target",
                    "meridox", "meridox_receive_bench", "meridox_xmodem_bench", "meridox_zmodem_bench"],
                   check=True)


def receive_path(bench_binary, min_time):
    out = subprocess.run([bench_binary, "--benchmark_format=json",
                          "--benchmark_min_time=%g" % min_time],
                         check=True, capture_output=True, text=True).stdout
    return [(b["name"], b["bytes_per_second"] / MIB) for b in json.loads(out)["benchmarks"]]


def capture_check(bench_binary, flood_path):
    done = subprocess.run([bench_binary, "--capture-check=" + flood_path],
                          capture_output=True, text=True)
    return done.returncode == 0, (done.stdout + done.stderr).strip()


def row(figure, ours, theirs, ratio, target, met):
    return "| %-36s | %12s | %12s | %7s | %-22s | %-6s |" % (figure, ours, theirs, ratio, target, met)


def fmt(value, digits=3):
    return "n/a" if value is None else "%.*f" % (digits, value)


def table(m, p, receive, capture, flood_size, floor=None):
    lines = []
    rule = "|" + "-" * 38 + "|" + "-" * 14 + "|" + "-" * 14 + "|" + "-" * 9 + "|" + "-" * 24 + "|" + "-" * 8 + "|"
    lines.append(row("figure", "meridox", "picocom", "ratio", "target", "met"))
    lines.append(rule)

    def ratio(key):
        if not p or p.get(key) in (None, 0):
            return None
        return m[key] / p[key]

    def add(figure, key, digits, target, met):
        theirs = p.get(key) if p else None
        lines.append(row(figure, fmt(m[key], digits), fmt(theirs, digits), fmt(ratio(key), 2),
                         target, met))

    r = ratio("mib_per_s")
    add("flood MiB/s (%d MiB, median)" % (flood_size // MIB), "mib_per_s", 2, ">= 2.5 x picocom",
        "-" if r is None else ("yes" if r >= 2.5 else "NO"))
    r = ratio("cpu_s_per_mib")
    add("flood CPU s per MiB", "cpu_s_per_mib", 4, "<= 0.4 x picocom",
        "-" if r is None else ("yes" if r <= 0.4 else "NO"))
    if floor:
        # socat in the picocom column, and meridox's figure over socat's.
        for figure, key, digits in (("floor: socat relay MiB/s", "mib_per_s", 2),
                                    ("floor: socat relay CPU s per MiB", "cpu_s_per_mib", 4)):
            lines.append(row(figure, fmt(m[key], digits), fmt(floor[key], digits),
                             fmt(m[key] / floor[key] if floor[key] else None, 2), "", ""))
        lines.append(row("flood spread max/min, meridox/socat", fmt(m["flood_spread"], 2),
                         fmt(floor["flood_spread"], 2), "", "<= socat's",
                         "yes" if m["flood_spread"] <= floor["flood_spread"] else "NO"))
    r = ratio("host_per_byte")
    add("host bytes per received byte", "host_per_byte", 4, "<= picocom",
        "-" if r is None else ("yes" if r <= 1.0 else "NO"))
    add("flood peak RSS MiB", "peak_rss_mib", 2, "< 16", "yes" if m["peak_rss_mib"] < 16 else "NO")
    add("idle CPU s per %g s" % m["idle_seconds"], "idle_cpu_s", 4, "< 0.05 per 10 s",
        "yes" if m["idle_cpu_s"] / m["idle_seconds"] * 10 < 0.05 else "NO")
    add("keystroke latency median ms", "latency_median_ms", 3, "< 1 ms",
        "yes" if m["latency_median_ms"] < 1 else "NO")
    add("keystroke latency p99 ms", "latency_p99_ms", 3, "< 5 ms",
        "yes" if m["latency_p99_ms"] < 5 else "NO")
    for figure, key in (("line-to-screen latency median ms", "echo_median_ms"),
                        ("line-to-screen latency p99 ms", "echo_p99_ms")):
        r = ratio(key)
        add(figure, key, 3, "<= picocom", "-" if r is None else ("yes" if r <= 1.0 else "NO"))
    for figure, key in (("keystroke latency median vs picocom", "latency_median_ms"),
                        ("keystroke latency p99 vs picocom", "latency_p99_ms")):
        r = ratio(key)
        lines.append(row(figure, "", "", fmt(r, 2), "<= 1", "-" if r is None else
                         ("yes" if r <= 1.0 else "NO")))
    lines.append(row("flood spread max/min", fmt(m["flood_spread"], 2),
                     fmt(p["flood_spread"], 2) if p else "n/a", "", "", ""))
    lines.append(row("flood wall seconds", fmt(m["seconds"]), fmt(p["seconds"]) if p else "n/a",
                     "", "", ""))
    lines.append(row("last lines on the final screen", yes(m["last_lines_shown"]),
                     yes(p["last_lines_shown"]) if p else "n/a", "", "must be yes",
                     yes(m["last_lines_shown"])))
    lines.append(row("end marker seen in host output", yes(m["marker_seen"]),
                     yes(p["marker_seen"]) if p else "n/a", "", "", ""))
    lines.append(row("XOFF / XON sent during flood", "%d / %d" % (m["xoff"], m["xon"]),
                     "%d / %d" % (p["xoff"], p["xon"]) if p else "n/a", "", "", ""))
    lines.append(row("capture of the flood equals it", yes(capture[0]), "", "", "must be yes",
                     yes(capture[0])))
    for name, speed in receive:
        lines.append(row(receive_label(name), "%.1f" % speed, "", "", "MiB/s", ""))
    return "\n".join(lines)


def receive_label(name):
    """receivePath/controls:1/strip:0/capture:1 -> receive controls, capture on"""
    args = dict(part.split(":") for part in name.split("/")[1:])
    text = "controls" if args.get("controls") == "1" else "plain"
    pairs = ", 3 pairs" if args.get("strip", "0") != "0" else ""
    capture = "on" if args.get("capture") == "1" else "off"
    return "receive %s%s, capture %s" % (text, pairs, capture)


def yes(flag):
    return "yes" if flag else "NO"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build-bench"))
    parser.add_argument("--skip-build", action="store_true", help="use what build-dir holds")
    parser.add_argument("--flood-mib", type=int, default=8)
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    parser.add_argument("--keys", type=int, default=200)
    parser.add_argument("--floods", type=int, default=5,
                        help="flood runs per program; the median counts")
    parser.add_argument("--min-time", type=float, default=0.5,
                        help="Google Benchmark minimum time per case, seconds")
    parser.add_argument("--pin", metavar="RIG,PROGRAMS",
                        help="the rig on CPU RIG and every program on CPU PROGRAMS, so that "
                        "each meets the same placement (on a quiet machine)")
    parser.add_argument("--no-picocom", action="store_true")
    parser.add_argument("--no-socat", action="store_true", help="skip the socat relay floor")
    parser.add_argument("--json", help="also write all figures to this file")
    parser.add_argument("--no-transfer", action="store_true",
                        help="skip the capture on/off and transmission runs")
    parser.add_argument("--no-xmodem", action="store_true",
                        help="skip the XMODEM runs against lrzsz")
    parser.add_argument("--xmodem-runs", type=int, default=3,
                        help="XMODEM runs of each kind; the median counts")
    parser.add_argument("--no-zmodem", action="store_true",
                        help="skip the ZMODEM runs against lrzsz")
    parser.add_argument("--zmodem-runs", type=int, default=3,
                        help="clean ZMODEM runs of each kind; the median counts")
    args = parser.parse_args()

    if not args.no_picocom:
        ensure_picocom()
    if not args.skip_build:
        build(args.build_dir)
    binary = os.path.join(args.build_dir, "meridox")
    bench_binary = os.path.join(args.build_dir, "bench", "meridox_receive_bench")
    for path in (binary, bench_binary):
        if not os.access(path, os.X_OK):
            sys.exit("%s is missing: build with -DMERIDOX_BENCH=ON first" % path)

    flood = make_flood(args.flood_mib * MIB)
    load_before = os.getloadavg()[0]
    workdir = tempfile.mkdtemp(prefix="meridox-bench-")
    try:
        flood_path = os.path.join(workdir, "flood.txt")
        with open(flood_path, "wb") as f:
            f.write(flood)
        print("receive path (Google Benchmark) ...", file=sys.stderr)
        receive = receive_path(bench_binary, args.min_time)
        capture = capture_check(bench_binary, flood_path)
        mdir = os.path.join(workdir, "meridox")
        os.mkdir(mdir)
        runs = [start_meridox(binary, mdir)()]
        if not args.no_picocom:
            pdir = os.path.join(workdir, "picocom")
            os.mkdir(pdir)
            runs.append(start_picocom(pdir)())
        relay = None
        if not args.no_socat and shutil.which("socat"):
            sdir = os.path.join(workdir, "socat")
            os.mkdir(sdir)
            relay = start_socat(sdir)()
        if args.pin:
            rig_cpu, program_cpu = (int(c) for c in args.pin.split(","))
            os.sched_setaffinity(0, {rig_cpu})
            for run in runs + ([relay] if relay else []):
                os.sched_setaffinity(run.proc.pid, {program_cpu})
        try:
            print("keystrokes and line-to-screen, interleaved ...", file=sys.stderr)
            latency = interleaved_latency(runs, args.keys)
            print("idle ...", file=sys.stderr)
            idle = {run.name: run.idle(args.idle_seconds) for run in runs}
            print("floods, interleaved%s ..." % (" with the socat relay" if relay else ""),
                  file=sys.stderr)
            floods = interleaved_floods(runs + ([relay] if relay else []), flood, args.floods)
        except BaseException:
            for run in runs + ([relay] if relay else []):
                run.close()
            raise
        floor = None
        if relay:
            relay.close()
            floor = flood_figures(floods["socat"], flood)
        m = measure(runs[0], latency["meridox"], flood, idle["meridox"], floods["meridox"])
        p = None
        if not args.no_picocom:
            p = measure(runs[1], latency["picocom"], flood, idle["picocom"], floods["picocom"])
        capture_runs = sent = None
        if not args.no_transfer:
            print("meridox: flood with capture off and on, transmissions, socat ...",
                  file=sys.stderr)
            cdir = os.path.join(workdir, "capture")
            os.mkdir(cdir)
            capture_runs = transfer_runs.capture_on_off(start_meridox(binary, cdir), flood, cdir,
                                                   args.floods)
            tdir = os.path.join(workdir, "transmit")
            os.mkdir(tdir)
            sent = transfer_runs.transmissions(start_meridox(binary, tdir), tdir, len(flood))
        xmodem = None
        if not args.no_xmodem:
            xbench = os.path.join(args.build_dir, "bench", "meridox_xmodem_bench")
            if not (shutil.which("sx") and shutil.which("rx")):
                print("no lrzsz (tools/install-deps.sh installs it): no XMODEM runs",
                      file=sys.stderr)
            elif not os.access(xbench, os.X_OK):
                print("%s is missing: no XMODEM runs" % xbench, file=sys.stderr)
            else:
                print("XMODEM: 1 MiB each way and sx -> rx, 128 KiB through noise ...",
                      file=sys.stderr)
                xmodem = xmodem_runs.bench_runs(xbench, args.xmodem_runs, args.xmodem_runs)
        zmodem = None
        if not args.no_zmodem:
            zbench = os.path.join(args.build_dir, "bench", "meridox_zmodem_bench")
            if not (shutil.which("sz") and shutil.which("rz")):
                print("no lrzsz (tools/install-deps.sh installs it): no ZMODEM runs",
                      file=sys.stderr)
            elif not os.access(zbench, os.X_OK):
                print("%s is missing: no ZMODEM runs" % zbench, file=sys.stderr)
            else:
                print("ZMODEM: 8 MiB each way and sz -> rz, 115200 bit/s, 0.1% noise ...",
                      file=sys.stderr)
                zmodem = zmodem_runs.bench_runs(zbench, args.zmodem_runs)
        for result in (m, p):
            if result:
                result["peak_rss_mib"] = result["peak_rss_kib"] / 1024
                result["idle_seconds"] = args.idle_seconds
    finally:
        shutil.rmtree(workdir, ignore_errors=True)

    print("\n".join([table(m, p, receive, capture, len(flood), floor)] +
                    transfer_runs.rows(row, capture_runs, sent, fmt, yes) +
                    xmodem_runs.rows(row, xmodem, fmt, yes) +
                    zmodem_runs.rows(row, zmodem, fmt, yes)))
    print(capture[1])
    # What else ran meanwhile weighs on every figure: the programs side by side share it.
    print("load average (1 min) at the start and end: %.1f / %.1f on %d CPUs" % (
        load_before, os.getloadavg()[0], os.cpu_count() or 0))
    if not m["last_lines_shown"]:
        print("meridox's final screen:\n" + "\n".join(m["screen"]))
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"meridox": m, "picocom": p, "socat_relay": floor,
                       "receive_path_mib_per_s": dict(receive),
                       "capture_on_off": capture_runs, "transmit": sent, "xmodem": xmodem, "zmodem": zmodem,
                       "capture_check": capture[1]}, f, indent=1)


if __name__ == "__main__":
    main()
