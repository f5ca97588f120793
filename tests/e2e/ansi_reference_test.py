"""The ANSI terminal against a reference terminal, with programs nobody here wrote.

Each program runs on the far end of a pty (TERM=vt102, 24x80) once behind the program
in ANSI mode and once directly in an 80x24 tmux pane; both get the same keys, and rows
1 to 24 are compared cell for cell: the character, the colour of the text and of its
background (bold as the bright text colour, reverse as the colours exchanged, as the
program draws them), underline and blink.

The programs of the second list run again with a UTF-8 locale behind the program with
--ansi --utf8. The program draws code page 437, so a character of the reference that
code page 437 lacks is taken as the square the program shows for it; the screens hold
no wide characters.
"""
import fcntl
import os
import pty
import re
import select
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

from harness import Session, check, defaults_file, shquote

REMOTE_ENV = {"TERM": "vt102", "LINES": "24", "COLUMNS": "80", "LANG": "C", "LC_ALL": "C",
              "HOME": "/tmp", "PATH": "/usr/bin:/bin", "PS1": "\\[\\e[1;32m\\]remote\\[\\e[0m\\]:\\[\\e[34m\\]\\w\\[\\e[0m\\]\\$ "}

# ANSI colour number -> PC colour number (ANSI 1 is red, PC 4).
PC_OF_ANSI = [0, 4, 2, 6, 1, 5, 3, 7]
SGR = re.compile(r"\x1b\[([0-9;:]*)m|[\x0e\x0f]")

# The DEC special graphics characters, as the reference shows them (capture-pane marks
# them with SO and SI), for the glyph code page 437 has or the nearest one the
# program draws where it has none.
DEC_GRAPHICS = dict(zip("_`abcdefghijklmnopqrstuvwxyz{|}~",
                        " ♦▒bcde°±hi┘┐┌└┼────_├┤┴┬│≤≥π≈£·"))


# What the program can draw: ASCII and the glyphs of code page 437's upper half.
CP437 = set(chr(c) for c in range(32, 127)) | set(bytes(range(128, 256)).decode("cp437"))
REPLACEMENT = "\u25a0"


def as_code_page_437(rows):
    """A reference screen with each character code page 437 lacks as the square."""
    return [[(cell[0] if cell[0] in CP437 else REPLACEMENT,) + cell[1:] for cell in row] for row in rows]


def cells(text):
    """capture-pane -e output -> rows of (char, text colour, background, underline, blink)."""
    rows = []
    for line in text.split("\n"):
        fg, bg, bold, under, blink, rev = None, None, False, False, False, False
        graphics = False
        row = []
        pos = 0
        for m in list(SGR.finditer(line)) + [None]:
            end = m.start() if m else len(line)
            for ch in line[pos:end]:
                if graphics:
                    ch = DEC_GRAPHICS.get(ch, ch)
                f = 7 if fg is None else fg
                b = 0 if bg is None else bg
                if rev:
                    f, b = b, f
                if bold:
                    f |= 8
                if ch == " ":
                    row.append((" ", None, b, under, False))
                else:
                    row.append((ch, f, b, under, blink))
            if not m:
                break
            pos = m.end()
            if m.group(0) in ("\x0e", "\x0f"):
                graphics = m.group(0) == "\x0e"
                continue
            params = [p for p in m.group(1).replace(":", ";").split(";")] or ["0"]
            i = 0
            while i < len(params):
                p = int(params[i] or 0)
                if p == 0:
                    fg, bg, bold, under, blink, rev = None, None, False, False, False, False
                elif p == 1:
                    bold = True
                elif p == 22:
                    bold = False
                elif p == 4:
                    under = True
                elif p == 24:
                    under = False
                elif p == 5:
                    blink = True
                elif p == 25:
                    blink = False
                elif p == 7:
                    rev = True
                elif p == 27:
                    rev = False
                elif 30 <= p <= 37:
                    fg = PC_OF_ANSI[p - 30]
                elif 40 <= p <= 47:
                    bg = PC_OF_ANSI[p - 40]
                elif 90 <= p <= 97:
                    fg = PC_OF_ANSI[p - 90] | 8
                elif 100 <= p <= 107:
                    bg = PC_OF_ANSI[p - 100] | 8
                elif p == 39:
                    fg = None
                elif p == 49:
                    bg = None
                elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == "5":
                    n = int(params[i + 2])
                    colour = PC_OF_ANSI[n & 7] | (n & 8) if n < 16 else 7
                    if p == 38:
                        fg = colour
                    else:
                        bg = colour
                    i += 2
                i += 1
        while len(row) < 80:
            row.append((" ", None, 0, False, False))
        rows.append(row[:80])
    while len(rows) < 24:
        rows.append([(" ", None, 0, False, False)] * 80)
    return rows[:24]


class Remote:
    """A program on the far end of a pty, its bytes relayed to and from a line."""

    def __init__(self, argv, line_fd, cwd, env):
        self.pid, self.fd = pty.fork()
        if self.pid == 0:
            fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
            os.chdir(cwd)
            os.execvpe(argv[0], argv, env)
        self.line = line_fd
        self.running = True
        self.thread = threading.Thread(target=self.relay, daemon=True)
        self.thread.start()

    def relay(self):
        while self.running:
            ready, _, _ = select.select([self.fd, self.line], [], [], 0.1)
            for fd in ready:
                try:
                    data = os.read(fd, 4096)
                except (BlockingIOError, OSError):
                    if fd == self.fd:
                        self.running = False
                    continue
                target = self.line if fd == self.fd else self.fd
                view = memoryview(data)
                while view:
                    try:
                        view = view[os.write(target, view):]
                    except BlockingIOError:
                        time.sleep(0.01)

    def close(self):
        self.running = False
        self.thread.join(timeout=2)
        try:
            os.kill(self.pid, 9)
            os.waitpid(self.pid, 0)
        except OSError:
            pass
        os.close(self.fd)


class Reference:
    """The same program directly in an 80x24 tmux pane."""

    def __init__(self, argv, cwd, env):
        self.socket = os.path.join(cwd, "reference.sock")
        exports = " ".join("%s=%s" % (k, shquote(v)) for k, v in env.items())
        command = "cd %s && env -i %s %s; sleep 60" % (
            shquote(cwd), exports, " ".join(shquote(a) for a in argv))
        self.tmux("new-session", "-d", "-s", "ref", "-x", "80", "-y", "24", command)

    def tmux(self, *args):
        # -u: the pane and capture-pane speak UTF-8 whatever the locale of the test.
        return subprocess.run(["tmux", "-u", "-S", self.socket, "-f", "/dev/null"] + list(args),
                              check=True, capture_output=True, text=True,
                              encoding="utf-8").stdout

    def keys(self, *keys):
        self.tmux("send-keys", "-t", "ref", *keys)

    def literal(self, text):
        self.tmux("send-keys", "-t", "ref", "-l", text)

    def raw(self):
        return self.tmux("capture-pane", "-p", "-e", "-t", "ref")

    def close(self):
        try:
            self.tmux("kill-server")
        except subprocess.CalledProcessError:
            pass


# Where the reference departs from a VT102: tmux has no United Kingdom character set and
# draws its pound sign as #.
def reference_departs(mine, theirs):
    return mine[0] == "£" and theirs[0] == "#" and mine[1:] == theirs[1:]


# tmux homes the cursor to the top left of the screen after setting a scrolling region,
# where a VT102 in origin mode homes it to the top of the region. vttest's origin-mode
# page sets the region to rows 23-24 with origin mode on and writes a newline and a line
# from there: tmux draws that line on row 2 instead of row 24. On that page alone the
# reference's row 2 is taken as its row 24.
def region_home_departs(rows):
    blank = [(" ", None, 0, False, False)] * 80
    if rows[23] == blank:
        rows = rows[:1] + [blank] + rows[2:23] + [rows[1]]
    return rows


def answer_masked(rows, row_text, legend=False):
    """The answer vttest prints on the row that begins with row_text, from its <27> to the
    end of the row, as blanks; with legend, the rows vttest adds under it to explain the
    answer go as well, the rows below moving up."""
    blank = (" ", None, 0, False, False)
    text = [ "".join(cell[0] for cell in row) for row in rows]
    out = [list(row) for row in rows]
    for r, line in enumerate(text):
        if line.startswith(row_text) and "<27>" in line:
            start = line.index("<27>")
            out[r][start:] = [blank] * (80 - start)
            if legend:
                end = r + 1
                while end < 24 and not text[end].startswith("Push <RETURN>"):
                    end += 1
                out = out[:r + 1] + out[end:]
                out += [[blank] * 80 for _ in range(24 - len(out))]
            break
    return out


# The cursor-position report in origin mode: a VT102 counts the row from the top of the
# scrolling region (vttest prints "-- OK" for it); tmux counts from the top of the screen
# (vttest: "Ignores origin mode"). The second report's answer text is masked on both sides.
def second_position_masked(rows):
    text = ["".join(cell[0] for cell in row) for row in rows]
    reports = [r for r, line in enumerate(text) if line.startswith("Report is: <27> [") and line.rstrip().endswith(("OK", "origin mode")) and " R " in line]
    if len(reports) < 2:
        return rows
    masked = answer_masked(rows[reports[1]:reports[1] + 1], "Report is")
    return rows[:reports[1]] + masked + rows[reports[1] + 1:]


# The device attributes differ by design: the program answers ESC [ ? 6 c, a VT102; tmux
# answers otherwise. The answer text vttest prints and its legend are masked on both sides.
def attributes_masked(rows):
    return answer_masked(rows, "Report is", legend=True)


# Applied to the reference alone.
REFERENCE_DEPARTS = {"vttest screen features 11": region_home_departs}
# Applied to both screens.
ANSWERS_MASKED = {"vttest reports status": second_position_masked,
                  "vttest reports attributes": attributes_masked}


def differences(ours, theirs):
    out = []
    for r in range(24):
        for c in range(80):
            if ours[r][c] != theirs[r][c] and not reference_departs(ours[r][c], theirs[r][c]):
                out.append((r + 1, c + 1, ours[r][c], theirs[r][c]))
    return out


def text_rows(rows):
    return "\n".join("".join(cell[0] for cell in row).rstrip() for row in rows)


def compare(name, argv, steps, binary, settle="", timeout=15.0, utf8=False):
    """Runs the program both ways with the steps; returns the differences left."""
    departs = REFERENCE_DEPARTS.get(name, lambda rows: rows)
    masked = ANSWERS_MASKED.get(name, lambda rows: rows)
    work = tempfile.mkdtemp(prefix="meridox-ref-")
    with open(os.path.join(work, "notes.txt"), "w") as f:
        for i in range(1, 61):
            f.write("line %d of the notes, with some words to fill the row\n" % i)
    with open(os.path.join(work, "accents.txt"), "w", encoding="utf-8") as f:
        f.write("plain ASCII first\n")
        f.write("caf\u00e9, na\u00efve, \u00c5ngstr\u00f6m, se\u00f1or, 3\u00b0C, \u00bd \u00a3 \u00a5\n")
        f.write("outside the code page: \u20ac \u0153 \u0142\n")
    for name_ in ("caf\u00e9.txt", "na\u00efve", "\u00c5ngstr\u00f6m", "Stra\u00dfe", "\u20acuro"):
        open(os.path.join(work, name_), "w").close()
    env = dict(REMOTE_ENV)
    if utf8:
        # Boxes drawn with Unicode's box characters rather than the DEC line set.
        env.update(LANG="C.UTF-8", LC_ALL="C.UTF-8", NCURSES_NO_UTF8_ACS="1")
    files = {"meridox.def": defaults_file(Baud_rate="9600", Parity="N", Data_bits="8")}
    environment = {} if utf8 else {"MERIDOX_ANSI": "1"}
    arguments = ("--ansi", "--utf8") if utf8 else ()
    with Session(binary, env=environment, files=files, args=arguments) as s:
        s.wait_for("Hit any key to continue ...")
        s.keys("x")
        s.wait_for("===Proceed ...")
        # A clean screen to start from, as the reference pane has.
        s.send(b"\x1b[H\x1b[2J")
        deadline = time.monotonic() + timeout
        while any(row.strip() for row in s.screen()[:24]) and time.monotonic() < deadline:
            time.sleep(0.05)
        remote = Remote(argv, s.master, work, env)
        reference = Reference(argv, work, env)
        seen = as_code_page_437 if utf8 else (lambda rows: rows)
        try:
            def both(kind, *args):
                if kind == "keys":
                    s.keys(*args)
                    reference.keys(*args)
                elif kind == "literal":
                    s.literal(args[0])
                    reference.literal(args[0])

            def wait_both(text):
                """Until the text (or one of the texts, split by |) is on both screens."""
                deadline = time.monotonic() + timeout
                while time.monotonic() < deadline:
                    mine = text_rows(cells(s.raw_screen()))
                    theirs = text_rows(seen(cells(reference.raw())))
                    if any(t in mine and t in theirs for t in text.split("|")):
                        return
                    time.sleep(0.1)
                raise AssertionError("%s: %r not on both screens\n--- ours\n%s\n--- reference\n%s"
                                     % (name, text, mine, theirs))

            def wait_both_changed(before, text):
                """Until both screens show a new page after the last key: vttest flushes
                what was typed ahead as it starts a page, so the next key waits for it.
                Two of its pages look alike; a page that shows no change counts once it
                has stood still for a while."""
                deadline = time.monotonic() + timeout
                start = time.monotonic()
                last, still_since = None, time.monotonic()
                while time.monotonic() < deadline:
                    now = (text_rows(cells(s.raw_screen())), text_rows(cells(reference.raw())))
                    if now != last:
                        last, still_since = now, time.monotonic()
                    shown = any(t in now[0] and t in now[1] for t in text.split("|"))
                    changed = now[0] != before[0] and now[1] != before[1]
                    stood = time.monotonic() - start > 1.5 and time.monotonic() - still_since > 0.5
                    if shown and (changed or stood):
                        return
                    time.sleep(0.1)
                raise AssertionError("%s: no new page on both screens\n--- ours\n%s\n--- reference\n%s"
                                     % (name, last[0], last[1]))

            before = None
            for step in steps:
                if step[0] in ("keys", "literal"):
                    before = (text_rows(cells(s.raw_screen())), text_rows(cells(reference.raw())))
                if step[0] == "pause":
                    wait_both_changed(before, "Push <RETURN>|Enter choice number" + ("|" + settle if settle else ""))
                elif step[0] == "sleep":
                    # The program takes ESC followed at once by a key for an Alt key.
                    time.sleep(step[1])
                elif step[0] == "wait":
                    wait_both(step[1])
                else:
                    both(*step)
            if settle:
                wait_both(settle)
            # Both screens settle: compare until they agree or the time is up.
            deadline = time.monotonic() + timeout
            diff = None
            while time.monotonic() < deadline:
                ours = masked(cells(s.raw_screen()))
                theirs = masked(departs(seen(cells(reference.raw()))))
                diff = differences(ours, theirs)
                if not diff:
                    return []
                time.sleep(0.2)
            report = "%s: %d cells differ, first %s\n--- ours\n%s\n--- reference\n%s" % (
                name, len(diff), diff[:5], text_rows(ours), text_rows(theirs))
            return [report]
        finally:
            remote.close()
            reference.close()


SCENARIOS = [
    ("bash with a coloured prompt", ["bash", "--norc", "-i"],
     [("wait", "remote:"), ("literal", "echo hello; printf '\\033[1;31mred\\033[0m \\033[4mline\\033[0m\\n'"),
      ("keys", "Enter"), ("wait", "red line"), ("literal", "echo again"), ("keys", "Enter"),
      ("wait", "again")], "again"),
    ("vim.tiny editing a file", ["vim.tiny", "-u", "NONE", "-N", "-n", "-i", "NONE", "notes.txt"],
     [("wait", "line 1 of"), ("keys", "3j"), ("keys", "dd"), ("keys", "O"),
      ("literal", "a new line typed in"), ("keys", "Escape"), ("sleep", 0.6), ("keys", "G"), ("keys", "k"),
      ("keys", "x"), ("keys", "gg"), ("wait", "a new line typed in")], ""),
    ("less paging", ["less", "notes.txt"],
     [("wait", "line 1 of"), ("keys", "Space"), ("wait", "line 30 of"), ("keys", "Down"),
      ("keys", "Down"), ("keys", "b"), ("wait", "line 3 of")], ""),
    ("dialog box", ["dialog", "--title", "Choose", "--menu", "Pick one:", "15", "50", "4",
                    "1", "first", "2", "second", "3", "third"],
     [("wait", "Pick one"), ("keys", "Down"), ("wait", "second")], "second"),
    ("top in batch mode", ["sh", "-c", "top -b -n1 -w 80 | head -5 | tr -s ' ' | sed 's/[0-9][0-9.]*/N/g'; sleep 30"],
     [("wait", "MiB Swap")], "MiB Swap"),
]

# With a UTF-8 locale, behind --ansi --utf8; the é typed into vim goes out as UTF-8.
UTF8_SCENARIOS = [
    ("UTF-8 dialog box", ["dialog", "--title", "Choisir caf\u00e9", "--menu", "Un \u00e9l\u00e9ment:",
                          "15", "50", "4", "1", "premi\u00e8re", "2", "deuxi\u00e8me", "3", "\u00e0 la fin"],
     [("wait", "ment:"), ("keys", "Down"), ("wait", "deuxi")], "deuxi"),
    ("UTF-8 vim.tiny with accents", ["vim.tiny", "-u", "NONE", "-N", "-n", "-i", "NONE", "accents.txt"],
     [("wait", "plain ASCII"), ("keys", "G"), ("keys", "o"), ("literal", "tap\u00e9 \u00e0 la main"),
      ("keys", "Escape"), ("sleep", 0.6), ("keys", "gg"), ("keys", "x"), ("wait", "lain ASCII")],
     "la main"),
    ("UTF-8 ls of accented names", ["sh", "-c", "ls -1 --ignore=reference.sock*; echo listed; sleep 30"],
     [("wait", "listed")], "listed"),
]

# vttest: the menu and the screens of the first tests, each one Enter from the last.
# vttest: the menu and every screen of menus 1 and 2 as it shows them in 80x24, each
# one Enter from the last, and the submenus of menus 3 and 6.
VTTEST = [("vttest menu", [], "Push <RETURN>|Enter choice number")]
for n in range(1, 7):  # menu 1: six screens
    VTTEST.append(("vttest cursor movement %d" % n, ["1"] + ["Enter"] * n, "Push <RETURN>|Enter choice number"))
for n in range(1, 16):  # menu 2: fifteen screens
    VTTEST.append(("vttest screen features %d" % n, ["2"] + ["Enter"] * n, "Push <RETURN>|Enter choice number"))
# Menu 3 at this level is one page: the VT100 character sets (US, United Kingdom, DEC
# special graphics, the two alternate ROM sets), each as G0 and as G1.
VTTEST.append(("vttest character sets", ["3", "Enter"], "Push <RETURN>|Enter choice number"))
# Menu 6 and its VT100 report pages: the answerback (none is sent, by either), newline
# mode, the status and cursor-position reports, the device attributes. The VT220 and VT420
# attributes and DECREQTPARM are answered by neither terminal, as a VT102 here.
VTTEST.append(("vttest reports", ["6", "Enter"], "Push <RETURN>|Enter choice number"))
VTTEST.append(("vttest reports answerback", ["6", "Enter", "1", "Enter"], "Finish this test with RETURN"))
VTTEST.append(("vttest reports newline mode", ["6", "Enter", "2", "Enter"], "Push the RETURN key"))
VTTEST.append(("vttest reports status", ["6", "Enter", "3", "Enter"], "Push <RETURN>"))
VTTEST.append(("vttest reports attributes", ["6", "Enter", "4", "Enter"], "Push <RETURN>"))


def main(binary):
    failures = []
    compared = 0
    only = os.environ.get("ANSI_REFERENCE_ONLY", "")
    for name, argv, steps, settle in SCENARIOS:
        if only in name:
            failures += compare(name, argv, steps, binary, settle)
            compared += 1
    for name, argv, steps, settle in UTF8_SCENARIOS:
        if only in name:
            failures += compare(name, argv, steps, binary, settle, utf8=True)
            compared += 1
    for name, keys, settle in VTTEST:
        if only not in name:
            continue
        steps = [("wait", "Enter choice number")]
        for k in keys:
            steps.append(("keys", k))
            if k == "Enter":
                steps.append(("pause",))
        failures += compare(name, ["vttest", "24x80.80"], steps, binary, settle)
        compared += 1
    for f in failures:
        print(f)
    check(not failures, "%d of %d screens differ" % (len(failures), compared))
    print("%d screens compared, rows 1 to 24 alike" % compared)


if __name__ == "__main__":
    main(sys.argv[1])
    print("1 passed, 0 failed")
