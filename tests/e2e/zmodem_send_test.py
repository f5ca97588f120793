"""ZMODEM send with the real program in tmux and lrzsz's rz on the far end of its pty
line: Alt-T with =zm sends the file under its name in lower case, and the transmission
ends with "===END OF FILE"; a file rz has already is skipped and the transmission
ends terminated."""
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


def rz(s, held=None):
    """rz on the far end of the line, writing into a directory of its own."""
    far = os.path.join(s.dir, "far")
    os.makedirs(far, exist_ok=True)
    if held is not None:
        with open(os.path.join(far, "send.bin"), "wb") as f:
            f.write(held)
    os.set_blocking(s.master, True)
    return far, subprocess.Popen(["rz", "-q"], stdin=s.master, stdout=s.master,
                                 stderr=subprocess.DEVNULL, cwd=far)


def send(binary, data, held, end):
    with Session(binary, files={"meridox.def": EIGHT_BITS, "SEND.BIN": data}) as s:
        to_terminal(s)
        far, peer = rz(s, held)
        s.keys("M-t")
        s.wait_for("specification:")
        s.literal("send.bin=zm")
        s.keys("Enter")
        s.wait_for(end, timeout=60)
        status = peer.wait(timeout=30)
        screen = "\n".join(s.screen())
        with open(os.path.join(far, "send.bin"), "rb") as f:
            return status, f.read(), screen


def main(binary):
    data = data_of(300000) + bytes(range(256))
    status, got, screen = send(binary, data, None, "===END OF FILE B:SEND.BIN===")
    check(status == 0, "rz failed")
    check(got == data, "the file differs")
    check("===TRANSMIT FILE WITH ZMODEM===" in screen, screen)
    check("***Transfer Complete" in screen, screen)
    status, got, screen = send(binary, data, b"rz's own",
                               "===TRANSMISSION OF FILE B:SEND.BIN TERMINATED===")
    check(got == b"rz's own", "rz's file was overwritten")
    check("***Skipped by Receiver" in screen, screen)


if __name__ == "__main__":
    main(sys.argv[1])
