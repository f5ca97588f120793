"""Bytes that arrive one at a time on a quiet line, and keys echoed one at a time: a
character drawn where the cursor stands goes to the terminal ahead of curses, which then
draws the same frame. What tmux shows (and where its cursor stands) must be the screen
the program keeps, whatever the byte: at the last columns, in colour, a backspace, a
glyph, a typed key."""
import os
import re
import sys
import time

from harness import Session, check, colours_at


def trickle(s, data):
    """Sends each byte alone, so that each is read and drawn on its own."""
    for byte in data:
        s.send(bytes([byte]))
        time.sleep(0.03)


def cursor(s):
    x, y = s.tmux("display-message", "-p", "-t", s.name, "#{cursor_x} #{cursor_y}").split()
    return int(x), int(y)


def main(binary):
    with Session(binary) as s:
        s.wait_for("Hit any key to continue ...")
        s.keys("x")
        s.wait_for("===Proceed ...")
        piped = os.path.join(s.dir, "pane.out")
        s.tmux("pipe-pane", "-o", "-t", s.name, "cat > %s" % piped)

        trickle(s, b"hello")
        rows = s.wait_for("hello")
        check(rows[1] == "hello", rows[1])
        check(cursor(s) == (5, 1), "cursor at %r" % (cursor(s),))
        # Each letter went ahead of curses, the cursor put back, then curses drew it.
        time.sleep(0.3)
        with open(piped, "rb") as f:
            out = f.read()
        check(b"h\x08h" in out and b"o\x08o" in out, "pane output %r" % out[-200:])

        # Up to the last column: the 79th cell goes ahead, the 80th by curses alone; the
        # next byte starts the next row.
        s.send(b"\r\n" + b"-" * 77)
        s.wait_for("-" * 77)
        trickle(s, b"ABC")
        rows = s.wait_for("C")
        check(rows[2] == "-" * 77 + "ABC", rows[2])
        trickle(s, b"D")
        rows = s.wait_for("D ")
        check(rows[3].startswith("D "), "row 3 %r, row 2 %r" % (rows[3], rows[2]))
        check(cursor(s) == (1, 3), "cursor at %r" % (cursor(s),))

        # A backspace from the remote and what follows it.
        trickle(s, b"\r\nab\bc")
        rows = s.wait_for("ac")
        check(rows[4].startswith("ac "), rows[4])
        check(cursor(s) == (2, 4), "cursor at %r" % (cursor(s),))

        # Glyphs of the code page, one at a time.
        trickle(s, b"\r\n\xb0\xdb|")
        rows = s.wait_for("░█|")
        check(rows[5].startswith("░█| "), rows[5])

        # In the ANSI terminal, a character in colour keeps its colour, and the one after
        # the colours are reset is plain again.
        s.keys("M-a")
        s.wait_for("===ANSI TERMINAL ON===")
        trickle(s, b"\r\n\x1b[31mR\x1b[0mn")
        s.wait_for("Rn")
        raw = s.raw_screen()
        red = re.search(r"R(\x1b\[[0-9;]*m)*n", raw)
        check(red is not None, repr(raw))
        check(colours_at(raw, red.start())[0] == 31, "R: %r" % (colours_at(raw, red.start()),))
        check(colours_at(raw, red.end() - 1)[0] == 37, "n: %r" % (colours_at(raw, red.end() - 1),))
        s.keys("M-a")
        s.wait_for("===ANSI TERMINAL OFF===")

        # Typed keys with local echo, one at a time.
        s.send(b"\r\n")
        s.keys("M-e")
        s.wait_for("===ECHO ON===")
        for key in "xyz":
            s.literal(key)
            time.sleep(0.05)
        rows = s.wait_for("xyz")
        check(any(row == "xyz" for row in rows), "\n".join(rows))
        check(s.read_line(3).endswith(b"xyz"), repr(s.received))
        at = [i for i, row in enumerate(rows) if row == "xyz"][0]
        check(cursor(s) == (3, at), "cursor at %r, xyz on row %d" % (cursor(s), at))


if __name__ == "__main__":
    main(sys.argv[1])
