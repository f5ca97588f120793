"""A host terminal smaller than 80x25 gets a clear message, not a garbled screen, and the
whole screen comes back once it is large enough."""
import sys

from harness import Session, check


def main(binary):
    with Session(binary, size=(60, 20)) as s:
        rows = s.wait_for("MERIDOX needs a terminal of at least 80x25")
        check(not any("Hit any key" in r for r in rows), "\n".join(rows))
        s.resize(80, 25)
        rows = s.wait_for("Hit any key to continue ...")
        check(rows[24].startswith("Hit any key to continue ..."), rows[24])
        check(not any("needs a terminal" in r for r in rows), "\n".join(rows))


if __name__ == "__main__":
    main(sys.argv[1])
    print("1 passed, 0 failed")
