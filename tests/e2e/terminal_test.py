"""The terminal against a remote on a pty: a received line is shown, a typed key is sent,
and an escape sequence from the remote is drawn as glyphs without touching the pane."""
import sys

from harness import Session, check, colours_at


def main(binary):
    with Session(binary) as s:
        s.wait_for("Hit any key to continue ...")
        s.keys("x")
        s.wait_for("===Proceed ...")

        s.send(b"Welcome to the remote\r\n")
        rows = s.wait_for("Welcome to the remote")
        check(rows[1].startswith("Welcome to the remote"), rows[1])
        # Received text is light grey on black whatever the pane's own colours are.
        raw = s.raw_screen()
        check(colours_at(raw, raw.index("Welcome")) == (37, 40), repr(raw))

        s.literal("hi")
        s.keys("Enter")
        sent = s.read_line(3)
        check(sent == b"hi\r", "sent on the line: %r" % sent)

        title_before = s.tmux("display-message", "-p", "-t", s.name, "#{pane_title}")
        s.send(b"\x1b[2J\x1b[H\x1b]2;owned\x07\x1b[31mred\r\n")
        rows = s.wait_for("red")
        # ESC is drawn as its glyph; the clear, home and title requests did nothing.
        check(rows[2].startswith("←[2J←[H←]2;owned←[31mred"), rows[2])
        check(rows[0].startswith("===Proceed ..."), "screen was cleared: %r" % rows[0])
        check(rows[1].startswith("Welcome to the remote"), rows[1])
        title_after = s.tmux("display-message", "-p", "-t", s.name, "#{pane_title}")
        check(title_before == title_after, "pane title changed to %r" % title_after)

        s.send(b"\x01\x02\x03\x04\x05\x06\x7f\xb0\xdb|end\r\n")
        rows = s.wait_for("|end")
        check(rows[3].startswith("☺☻♥♦♣♠⌂░█|end"), rows[3])


if __name__ == "__main__":
    main(sys.argv[1])
    print("1 passed, 0 failed")
