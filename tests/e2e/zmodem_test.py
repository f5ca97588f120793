"""ZMODEM receipt with the real program in tmux and lrzsz's sz on the far end of its
pty line: Alt-R with =zm takes what sz sends, under sz's name; a side file left by a
receipt cut off is taken up where it ends."""
import os
import subprocess
import sys

from harness import Session, check, defaults_file

EIGHT_BITS = defaults_file(**{"Baud rate": "9600", "Parity": "N", "Data bits": "8"})


def data_of(size):
    return bytes((i * 7 + i // 256) & 0xFF for i in range(size))


def to_terminal(s):
    s.wait_for("Hit any key to continue ...")
    s.keys("x")
    s.wait_for("===Proceed ...")


def sz(s, data):
    """sz on the far end of the line, sending out.bin from a directory of its own."""
    far = os.path.join(s.dir, "far")
    os.makedirs(far, exist_ok=True)
    with open(os.path.join(far, "out.bin"), "wb") as f:
        f.write(data)
    os.set_blocking(s.master, True)
    return subprocess.Popen(["sz", "-q", "out.bin"], stdin=s.master, stdout=s.master,
                            stderr=subprocess.DEVNULL, cwd=far)


def receive(binary, files, data):
    with Session(binary, files=dict(files, **{"meridox.def": EIGHT_BITS})) as s:
        to_terminal(s)
        s.keys("M-r")
        s.wait_for("specification:")
        s.literal("=zm")
        s.keys("Enter")
        s.wait_for("===RECEIVE FILE WITH ZMODEM===")
        peer = sz(s, data)
        s.wait_for("===RECEIPT OF FILE B:OUT.BIN TERMINATED===", timeout=60)
        check(peer.wait(timeout=30) == 0, "sz failed")
        screen = "\n".join(s.screen())
        check("***Transfer Complete" in screen, screen)
        check(s.file("OUT.BIN") == data, "the file differs")
        check(not os.path.exists(os.path.join(s.dir, "OUT.$$$")), "the side file stayed")
        return screen


def main(binary):
    data = data_of(300000) + bytes(range(256))
    screen = receive(binary, {"OUT.BIN": b"an old file"}, data)
    check("Receiving B:OUT.BIN, %d bytes" % len(data) in screen, screen)
    screen = receive(binary, {"OUT.$$$": data[:123456]}, data)
    check("Resuming at 123456 bytes" in screen, screen)


if __name__ == "__main__":
    main(sys.argv[1])
