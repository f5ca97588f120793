"""The file-transfer runs of the benchmark table (used by run.py).

- Capture: the flood of run.py into COM1: with capture off and on, alternately, in one
  program run; MiB/s of each (median) and whether every capture file equals the flood.
  Beside them, in the same rounds, socat copying the same flood from the same kind of
  raw pty into a file (MiB/s until the file holds it all).
- Transmission: a file of the flood's size sent by Alt-T as binary (=B) and as text,
  received on the pty master as fast as it comes; MiB/s next to socat copying the same
  file into the same kind of pty.

Standard library only; socat is needed for its row (tools/install-deps.sh installs it).
"""
import os
import random
import select
import shutil
import statistics
import subprocess
import sys
import time
import tty

# meridox.def as the end-to-end tests write it.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "tests", "e2e"))
from harness import defaults_file  # noqa: E402

MIB = 1 << 20
ALT = b"\x1b"  # an ESC in front of a key is Alt


def eight_bit_defaults():
    """meridox.def with 9600 8N1, which binary transmission needs."""
    return defaults_file(**{"Baud rate": "9600", "Parity": "N", "Data bits": "8"})


def type_entry(run, key, entry, shown):
    """Alt-key, the entry and Enter; waits until the screen shows `shown`."""
    os.write(run.host, ALT + key)
    run.settle(quiet=0.05, text="specification:")
    os.write(run.host, entry.encode() + b"\r")
    run.settle(quiet=0.05, text=shown)


def capture_on_off(start, flood, workdir, rounds):
    """Floods with capture off and on in turn, rounds times each, in one program run."""
    run = start()
    off, on, equal = [], [], True
    socat = []
    try:
        for n in range(rounds):
            if shutil.which("socat"):
                socat.append(socat_capture(flood, workdir))
            off.append(run.flood(flood)["mib_per_s"])
            name = "CAP%d.TXT" % n
            type_entry(run, b"r", name.lower(), "Receiving B:" + name)
            on.append(run.flood(flood)["mib_per_s"])
            os.write(run.host, ALT + b"r")
            run.settle(quiet=0.05, text="===RECEIPT OF FILE B:%s TERMINATED===" % name)
            with open(os.path.join(workdir, name), "rb") as f:
                equal = equal and f.read() == flood
            os.remove(os.path.join(workdir, name))
    finally:
        run.close()
    result = {"capture_off_mib_per_s": statistics.median(off),
              "capture_on_mib_per_s": statistics.median(on),
              "capture_ratio": statistics.median(on) / statistics.median(off),
              "capture_equal": equal}
    if socat:
        result["socat_capture_mib_per_s"] = statistics.median(r["mib_per_s"] for r in socat)
        result["socat_capture_equal"] = all(r["equal"] for r in socat)
    return result


def socat_capture(flood, workdir, timeout=120.0):
    """socat copies the flood from a raw pty into a file, as a capture without a screen
    would; MiB/s from the first byte written until the file holds the whole flood."""
    master, slave = os.openpty()
    tty.setraw(master)
    tty.setraw(slave)
    os.set_blocking(master, False)
    path = os.path.join(workdir, "socat-capture.txt")
    device = os.ttyname(slave)
    proc = subprocess.Popen(["socat", "-u", "%s,raw,echo=0" % device,
                             "CREATE:%s" % path])
    try:
        # The time counts once socat has the line open.
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            try:
                fds = os.listdir("/proc/%d/fd" % proc.pid)
                if any(os.path.realpath("/proc/%d/fd/%s" % (proc.pid, fd)) == device
                       for fd in fds) and os.path.exists(path):
                    break
            except OSError:
                pass
            time.sleep(0.005)
        view = memoryview(flood)
        written = 0
        start = time.monotonic()
        deadline = start + timeout
        while time.monotonic() < deadline:
            if written < len(flood):
                _, ready, _ = select.select([], [master], [], 0.001)
                if ready:
                    try:
                        written += os.write(master, view[written:written + (1 << 16)])
                    except BlockingIOError:
                        pass
            else:
                time.sleep(0.001)
            if os.stat(path).st_size >= len(flood):
                break
        seconds = time.monotonic() - start
    finally:
        proc.terminate()
        proc.wait(timeout=10)
        os.close(master)
        os.close(slave)
    with open(path, "rb") as f:
        equal = f.read() == flood
    os.remove(path)
    return {"mib_per_s": len(flood) / MIB / seconds, "equal": equal}


def receive_all(run, size, timeout=300.0):
    """Drains both masters until size bytes came from the line; the seconds it took."""
    start = time.monotonic()
    deadline = start + timeout
    while len(run.from_line) < size:
        if time.monotonic() > deadline:
            raise RuntimeError("%s: %d of %d bytes within %.0f s" % (
                run.name, len(run.from_line), size, timeout))
        run.drain(0.05)
    return time.monotonic() - start


def transmit(start, entry, content, end_text):
    run = start()
    try:
        run.from_line.clear()
        os.write(run.host, ALT + b"t")
        run.settle(quiet=0.05, text="specification:")
        os.write(run.host, entry.encode() + b"\r")
        seconds = receive_all(run, len(content))
        run.settle(quiet=0.05, text=end_text)
        return {"mib_per_s": len(content) / MIB / seconds,
                "equal": bytes(run.from_line) == content}
    finally:
        run.close()


def socat_copy(path, size, timeout=120.0):
    """socat copies the file into a raw pty; MiB/s as read on the master."""
    master, slave = os.openpty()
    tty.setraw(master)
    tty.setraw(slave)
    os.set_blocking(master, False)
    received = bytearray()
    try:
        start = time.monotonic()
        proc = subprocess.Popen(["socat", "-u", "OPEN:%s,rdonly" % path,
                                 "%s,raw,echo=0" % os.ttyname(slave)])
        deadline = start + timeout
        while len(received) < size and time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 0.05)
            if ready:
                try:
                    received += os.read(master, 1 << 16)
                except (BlockingIOError, OSError):
                    pass
        seconds = time.monotonic() - start
        proc.wait(timeout=10)
    finally:
        os.close(master)
        os.close(slave)
    with open(path, "rb") as f:
        equal = bytes(received) == f.read()
    return {"mib_per_s": size / MIB / seconds, "equal": equal}


def text_file(size):
    """Lines of printable text in CR LF, exactly size bytes, no end-of-file mark."""
    pieces, total, n = [], 0, 0
    while total < size:
        line = ("%07d " % n + "the quick brown fox jumps over the lazy dog " * 2)[:70]
        pieces.append(line.encode() + b"\r\n")
        total += 72
        n += 1
    return b"".join(pieces)[:size - 2] + b"\r\n"


def transmissions(start, workdir, size):
    """Binary and text transmission of size bytes, and socat with the same files. start
    starts the program in workdir, where the files and a meridox.def for 8N1 are put."""
    with open(os.path.join(workdir, "meridox.def"), "wb") as f:
        f.write(eight_bit_defaults())
    rng = random.Random(9)
    binary = bytes(rng.getrandbits(8) for _ in range(size))
    text = text_file(size)
    paths = {}
    for name, content in (("BIG.BIN", binary), ("BIG.TXT", text)):
        paths[name] = os.path.join(workdir, name)
        with open(paths[name], "wb") as f:
            f.write(content)
    result = {
        "binary": transmit(start, "big.bin=b", binary,
                           "===END OF FILE B:BIG.BIN==="),
        "text": transmit(start, "big.txt", text,
                         "===END OF FILE B:BIG.TXT==="),
    }
    if shutil.which("socat"):
        result["socat_binary"] = socat_copy(paths["BIG.BIN"], size)
        result["socat_text"] = socat_copy(paths["BIG.TXT"], size)
    return result


def rows(row, capture, sent, fmt, yes):
    """The table rows, formatted by run.py's row()."""
    lines = []
    if capture:
        ratio = capture["capture_ratio"]
        lines.append(row("flood MiB/s, capture off", fmt(capture["capture_off_mib_per_s"], 2),
                         "", "", "", ""))
        lines.append(row("flood MiB/s, capture on", fmt(capture["capture_on_mib_per_s"], 2), "",
                         fmt(ratio, 3), ">= 0.8 x capture off", yes(ratio >= 0.8)))
        lines.append(row("capture files equal the flood", yes(capture["capture_equal"]), "", "",
                         "must be yes", yes(capture["capture_equal"])))
        if "socat_capture_mib_per_s" in capture:
            theirs = capture["socat_capture_mib_per_s"]
            lines.append(row("capture on MiB/s / socat into a file",
                             fmt(capture["capture_on_mib_per_s"], 2), fmt(theirs, 2),
                             fmt(capture["capture_on_mib_per_s"] / theirs, 2), "", ""))
            lines.append(row("socat's capture file equals the flood",
                             yes(capture["socat_capture_equal"]), "", "", "", ""))
    if sent:
        for mode in ("binary", "text"):
            ours = sent[mode]
            theirs = sent.get("socat_" + mode)
            ratio = ours["mib_per_s"] / theirs["mib_per_s"] if theirs else None
            target, met = "", ""
            if mode == "binary":
                target = ">= 0.5 x socat"
                met = "-" if ratio is None else yes(ratio >= 0.5)
            lines.append(row("transmit %s MiB/s (socat beside)" % mode, fmt(ours["mib_per_s"], 2),
                             fmt(theirs["mib_per_s"], 2) if theirs else "n/a", fmt(ratio, 2),
                             target, met))
            lines.append(row("transmit %s arrives whole" % mode, yes(ours["equal"]),
                             yes(theirs["equal"]) if theirs else "n/a", "", "must be yes",
                             yes(ours["equal"])))
    return lines
