"""A ZMODEM send cancelled with Alt-T, to rz run at the remote's shell (bash on a pty of
its own, relayed to the program's pty line): rz stops, the answers it still had on the
way are not shown, and what its shell prints after it is."""
import os
import sys
import time

from harness import check
from zmodem_start_test import at_the_remote, command, goes_on, wait_for_match


def main(binary):
    s, remote = at_the_remote(binary, b"unused")
    try:
        with open(os.path.join(s.dir, "SEND.BIN"), "wb") as f:
            f.write(os.urandom(60_000_000))
        command(s, "rz; echo rz-was-$?")
        s.wait_for("rz waiting to receive")
        s.keys("M-t")
        s.wait_for("specification:")
        s.literal("send.bin=zm")
        s.keys("Enter")
        s.wait_for("Sending B:SEND.BIN")
        time.sleep(0.3)
        s.keys("M-t")
        rows = wait_for_match(s, r"rz-was-[0-9]+", timeout=20)
        at = max(i for i, row in enumerate(rows) if "***Cancelled by Transmitter" in row)
        # (The start-up box still stands at the right.)
        after = [row[:38].strip() for row in rows[at + 1:24] if row[:38].strip()]
        check(any(row.startswith("rz-was-") and row != "rz-was-0" for row in after), "\n".join(rows))
        check(all(row.startswith(("===", "rz-was-", "remote$")) for row in after), "\n".join(rows))
        goes_on(s)
    finally:
        remote.close()
        s.close()


if __name__ == "__main__":
    if os.system("command -v rz >/dev/null 2>&1") != 0:
        print("lrzsz is not installed (tools/install-deps.sh)")
        sys.exit(77)
    main(sys.argv[1])
