"""YMODEM batches with the real program in tmux and lrzsz on the far end of its pty
line: Alt-R with =y takes two files from sb under their names, replacing an old one;
Alt-T with a pattern and =y sends every file it matches to rb."""
import os
import subprocess
import sys

from harness import Session, check, defaults_file

EIGHT_BITS = defaults_file(**{"Baud rate": "9600", "Parity": "N", "Data bits": "8"})


def data_of(size, seed=0):
    return bytes((i * 7 + i // 256 + seed) & 0xFF for i in range(size))


def to_terminal(s):
    s.wait_for("Hit any key to continue ...")
    s.keys("x")
    s.wait_for("===Proceed ...")


def far_end(s):
    far = os.path.join(s.dir, "far")
    os.makedirs(far, exist_ok=True)
    os.set_blocking(s.master, True)
    return far


def peer(s, argv):
    return subprocess.Popen(argv, stdin=s.master, stdout=s.master, stderr=subprocess.DEVNULL,
                            cwd=far_end(s))


def receive(binary):
    files = {"one.bin": data_of(300000) + bytes(range(256)), "two.txt": b"second file\r\n"}
    with Session(binary, files={"meridox.def": EIGHT_BITS, "ONE.BIN": b"an old file"}) as s:
        to_terminal(s)
        for name, data in files.items():
            with open(os.path.join(far_end(s), name), "wb") as f:
                f.write(data)
        s.keys("M-r")
        s.wait_for("specification:")
        s.literal("=y")
        s.keys("Enter")
        s.wait_for("===RECEIVE FILE WITH YMODEM===")
        sb = peer(s, ["sb", "-q", "-k", "one.bin", "two.txt"])
        s.wait_for("===RECEIPT OF FILE B:TWO.TXT TERMINATED===", timeout=60)
        check(sb.wait(timeout=30) == 0, "sb failed")
        screen = "\n".join(s.screen())
        check("***Transfer Complete" in screen, screen)
        check(s.file("ONE.BIN") == files["one.bin"], "ONE.BIN differs")
        check(s.file("TWO.TXT") == files["two.txt"], "TWO.TXT differs")
        check(not os.path.exists(os.path.join(s.dir, "ONE.$$$")), "the side file stayed")


def transmit(binary):
    files = {"A.TXT": data_of(5000, 1), "B.TXT": data_of(1, 2), "C.BIN": b"not sent"}
    with Session(binary, files=dict(files, **{"meridox.def": EIGHT_BITS})) as s:
        to_terminal(s)
        s.keys("M-t")
        s.wait_for("specification:")
        s.literal("*.txt=y")
        s.keys("Enter")
        s.wait_for("===TRANSMIT FILE WITH YMODEM===")
        rb = peer(s, ["rb", "-q"])
        s.wait_for("===END OF FILE B:*.TXT===", timeout=60)
        check(rb.wait(timeout=30) == 0, "rb failed")
        far = far_end(s)
        for name in ("A.TXT", "B.TXT"):
            with open(os.path.join(far, name.lower()), "rb") as f:
                check(f.read() == files[name], name + " differs")
        check(not os.path.exists(os.path.join(far, "c.bin")), "C.BIN was sent")


def main(binary):
    receive(binary)
    transmit(binary)


if __name__ == "__main__":
    main(sys.argv[1])
