"""A remote on a pty floods the terminal until it is told XOFF, and stops as a real one
would; a burst of keys is typed while the program drains what came; the remote must
get its XON, every typed key, and then be heard again."""
import os
import sys
import time

from harness import Session, check

XON, XOFF = 0x11, 0x13
KEYS = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMN"


def main(binary):
    with Session(binary) as s:
        s.wait_for("Hit any key to continue ...")
        s.keys("x")
        s.wait_for("===Proceed ...")

        # The remote sends while it may: it stops at XOFF and goes on at XON, as a real one
        # would, for a few seconds while keys are typed all the time.
        chunk = b"".join(b"flood line %06d of text from the remote\r\n" % n for n in range(200))
        back = b""
        typed_keys = ""
        stopped = False
        fresh_stop = False  # an XOFF came since the last keys were typed
        xoffs = 0

        def take_back():
            nonlocal back, stopped, xoffs, fresh_stop
            try:
                data = os.read(s.master, 65536)
            except (BlockingIOError, OSError):
                return
            back += data
            for b in data:
                if b == XOFF:
                    fresh_stop = fresh_stop or not stopped
                    stopped = True
                    xoffs += 1
                elif b == XON:
                    stopped = False

        end = time.monotonic() + 4
        next_keys = 0.0
        while time.monotonic() < end:
            # As much as the line holds, so that the program has a while to drain it.
            while not stopped:
                try:
                    os.write(s.master, chunk)
                except BlockingIOError:
                    break
                take_back()
            take_back()
            # Keys while the program drains: right after an XOFF, and then and again.
            if fresh_stop or time.monotonic() >= next_keys:
                fresh_stop = False
                s.literal(KEYS)
                typed_keys += KEYS
                next_keys = time.monotonic() + 0.05
        check(xoffs > 0, "no XOFF during the flood")

        # Typing stopped; the program drains what came and must let the remote go on.
        deadline = time.monotonic() + 10
        expected = typed_keys.encode()
        while time.monotonic() < deadline:
            take_back()
            typed = bytes(b for b in back if b not in (XON, XOFF))
            if not stopped and typed.endswith(expected):
                break
            time.sleep(0.02)
        check(not stopped, "the remote was left stopped by XOFF (%d XOFF seen)" % xoffs)
        typed = bytes(b for b in back if b not in (XON, XOFF))
        check(typed == expected, "typed keys on the line: %d of %d" % (len(typed), len(expected)))

        # Released, the remote is heard again.
        s.send(b"\r\nafter the flood\r\n")
        s.wait_for("after the flood")


if __name__ == "__main__":
    main(sys.argv[1])
    print("1 passed, 0 failed")
