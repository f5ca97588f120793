"""Printout turned on with a printer that cannot be opened: the printer path of the error
recovery, not a crash and not a silent success."""
import sys

from harness import Session, check


def main(binary):
    with Session(binary, env={"MERIDOX_LPT1": "/nonexistent/dir/printer.prn"}) as s:
        s.wait_for("Hit any key to continue ...")
        s.keys("x")
        s.wait_for("===Proceed ...")
        s.keys("C-PPage")
        rows = s.wait_for("<<TIMEOUT>><<PRINTOUT OFF>>")
        check(any(r.startswith("===PRINTOUT ON===") for r in rows), "\n".join(rows))
        # Still a terminal: a typed key goes out.
        s.literal("z")
        check(s.read_line(1) == b"z", "after the failure: %r" % s.received)
        s.keys("C-PPage")
        s.wait_for("===PRINTOUT ON===")  # on again: the same path once more
        rows = s.screen()
        check(sum("<<TIMEOUT>><<PRINTOUT OFF>>" in r for r in rows) == 2, "\n".join(rows))


if __name__ == "__main__":
    main(sys.argv[1])
    print("1 passed, 0 failed")
