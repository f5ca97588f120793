"""The file utilities in a real terminal: two screen dumps appended to one file, and a
45-line file viewed in three pages."""
import re
import sys

from harness import Session, check, wait_for_file

TRAILER = re.compile(rb"-{79}\r\n===MERIDOX SCREENDUMP - \d\d-\d\d-\d{4} at \d\d:\d\d:\d\d===\r\n={79}\r\n")
DUMP_SIZE = 24 * 81 + 81 + 51 + 81


def screen_dump_twice(s):
    s.send(b"dump me \xb3\r\n")
    s.wait_for("dump me │")
    s.keys("M-s")
    wait_for_file(s, "SCRNDUMP.MDX", DUMP_SIZE)
    s.keys("M-s")
    data = wait_for_file(s, "SCRNDUMP.MDX", 2 * DUMP_SIZE)
    check(len(data) == 2 * DUMP_SIZE, "size %d" % len(data))
    first, second = data[:DUMP_SIZE], data[DUMP_SIZE:]
    for block in (first, second):
        lines = block.split(b"\r\n")
        check(all(len(line) == 79 for line in lines[:24]), lines[:24])
        check(lines[1] == b"dump me \xb3".ljust(79), lines[1])
        check(TRAILER.fullmatch(block[24 * 81:]), block[24 * 81:])
    check(first[:24 * 81] == second[:24 * 81], "the two dumps differ")
    s.wait_for("^PrtSc=prnt")  # line 25 given back


def view_in_three_pages(s):
    s.keys("M-c")
    s.keys("M-v")
    s.wait_for("specification:")
    s.literal("long.txt")
    s.keys("Enter")
    pages = [("line 20", "line 21"), ("line 40", "line 41"), ("line 45", "===END OF FILE")]
    for number, (last, hidden) in enumerate(pages):
        if number:
            s.keys("Space")
        rows = s.wait_for(last)
        check(not any(hidden in row for row in rows), "page %d:\n%s" % (number + 1, "\n".join(rows)))
        check("Viewing B:LONG.TXT  Hit <space> to continue" in rows[24], rows[24])
    s.keys("Space")
    rows = s.wait_for("===END OF FILE B:LONG.TXT ===")
    s.wait_for("^PrtSc=prnt")


def main(binary):
    long_file = b"".join(b"line %02d\r\n" % i for i in range(1, 46))
    with Session(binary, files={"LONG.TXT": long_file}) as s:
        s.wait_for("Hit any key to continue ...")
        s.keys("x")
        s.wait_for("===Proceed ...")
        screen_dump_twice(s)
        view_in_three_pages(s)


if __name__ == "__main__":
    main(sys.argv[1])
    print("1 passed, 0 failed")
