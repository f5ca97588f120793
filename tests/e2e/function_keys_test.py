"""A function key revised on the Alt-K directory is saved in meridox.key and, after a
restart, sends its string; the Alt-= entry keeps showing what arrives while it waits."""
import sys

from harness import Session, check


def revise_and_save(binary):
    with Session(binary) as s:
        s.wait_for("Hit any key to continue ...")
        s.keys("x")
        s.wait_for("===Proceed ...")
        check(len(s.file("meridox.key")) == 5248, "new meridox.key size")
        s.keys("M-k")
        s.wait_for("===FUNCTION KEY DIRECTORY===")
        s.keys("f")
        rows = s.wait_for("Press:  R to revise  Alt-F assignments")
        s.keys("r")
        s.wait_for("Press Func. key to revise:")
        s.keys("F3")  # plain F3 on the Alt page revises Alt-F3
        s.wait_for("New input string for  Alt-F 3:")
        s.literal("hello}world")
        s.keys("Enter")
        rows = s.wait_for(" 3 = hello}world")
        check(rows[2][38:78] == "│                Alt F1-10             │", rows[2])
        s.keys("x")
        rows = s.wait_for("===Proceed ...", timeout=5)
        check(rows[15][39:53] == "===Proceed ...", rows[15])
        data = s.file("meridox.key")
        check(len(data) == 5248, "meridox.key size %d" % len(data))
        record = data[13 * 128:14 * 128]
        check(record == b"hello\rworld" + b" " * 115 + b"\x0b\x00", "record 14: %r" % record)
        s.keys("M-x")
        s.wait_for("Do you want to do this (y/n)?")
        s.keys("y")
        s.wait_for("(returning to DOS)")
        return {"meridox.key": data, "meridox.def": s.file("meridox.def")}


def send_after_restart(binary, files):
    with Session(binary, files=files) as s:
        s.wait_for("Hit any key to continue ...")
        s.keys("x")
        s.wait_for("===Proceed ...")
        s.keys("M-F3")
        sent = s.read_line(11)
        check(sent == b"hello\rworld", "sent %r" % sent)
        check(s.file("meridox.key") == files["meridox.key"], "meridox.key changed at start-up")

        s.keys("M-=")
        s.wait_for("  set Alt-(1-0):  ╡")
        s.send(b"arrived while choosing")
        s.wait_for("arrived while choosing")
        s.keys("7")
        s.wait_for(" Alt- 7 ╞")
        s.literal("ab")
        s.send(b" and while typing")
        s.wait_for("and while typing")
        s.literal("c")
        s.keys("Enter")
        rows = s.wait_for("7abc")
        check(rows[24].startswith("1       2       3"), rows[24])
        s.keys("M-7")
        sent = s.read_line(11 + 3)
        check(sent == b"hello\rworldabc", "sent %r" % sent)


def main(binary):
    files = revise_and_save(binary)
    send_after_restart(binary, files)


if __name__ == "__main__":
    main(sys.argv[1])
    print("1 passed, 0 failed")
