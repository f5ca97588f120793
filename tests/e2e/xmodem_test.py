"""XMODEM with the real program in tmux and lrzsz on the far end of its pty line:
Alt-R with =X receives what sx sends, Alt-T with =X sends to rx."""
import os
import subprocess
import sys
import time

from harness import Session, check, defaults_file

EIGHT_BITS = defaults_file(**{"Baud rate": "9600", "Parity": "N", "Data bits": "8"})


def data_of(size):
    return bytes((i * 7 + i // 256) & 0xFF for i in range(size))


def padded(data, pad):
    size = (len(data) + 127) // 128 * 128
    return data + pad * (size - len(data))


def to_terminal(s):
    s.wait_for("Hit any key to continue ...")
    s.keys("x")
    s.wait_for("===Proceed ...")


def peer(s, command):
    """lrzsz on the far end of the line, in the session's directory."""
    os.set_blocking(s.master, True)
    return subprocess.Popen(command, stdin=s.master, stdout=s.master, stderr=subprocess.DEVNULL,
                            cwd=s.dir)


def receive(binary):
    data = data_of(5000) + bytes(range(256))
    with Session(binary, files={"meridox.def": EIGHT_BITS, "OUT.BIN": data,
                                "GOT.BIN": b"an old file"}) as s:
        to_terminal(s)
        s.keys("M-r")
        s.wait_for("specification:")
        s.literal("got.bin=x")
        s.keys("Enter")
        s.wait_for("===RECEIVE FILE WITH XMODEM===")
        sx = peer(s, ["sx", "-q", "OUT.BIN"])
        s.wait_for("===RECEIPT OF FILE B:GOT.BIN TERMINATED===", timeout=30)
        check(sx.wait(timeout=30) == 0, "sx failed")
        screen = "\n".join(s.screen())
        check("***End of File - verified" in screen, screen)
        check(s.file("GOT.BIN") == padded(data, b"\x1a"), "the file differs")


def finish_send(s, rx, data):
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        screen = "\n".join(s.screen())
        if "===END OF FILE B:SEND.BIN===" in screen:
            break
        # rx sometimes exits before its ACK of the end marker has left the pty:
        # then the user gives up the wait with Alt-T.
        if rx.poll() is not None and "***Sending End Marker" in screen:
            s.keys("M-t")
            # The ACK may still have come between the look at the screen and the key:
            # then the send ended by itself and Alt-T opened the prompt of a new one.
            while time.monotonic() < deadline:
                screen = "\n".join(s.screen())
                if "===TRANSMISSION OF FILE B:SEND.BIN TERMINATED===" in screen:
                    break
                end = screen.find("===END OF FILE B:SEND.BIN===")
                if end >= 0 and "===TRANSMIT A FILE===" in screen[end:]:
                    s.keys("Enter")  # Enter as the first key leaves the prompt
                    break
                time.sleep(0.05)
            break
        time.sleep(0.2)
    else:
        raise AssertionError("the send did not end:\n" + screen)
    check(rx.wait(timeout=30) == 0, "rx failed")
    with open(os.path.join(s.dir, "got.bin"), "rb") as f:
        check(f.read() == padded(data, b"\0"), "rx's file differs")


def send(binary):
    data = data_of(3000)
    with Session(binary, files={"meridox.def": EIGHT_BITS, "SEND.BIN": data}) as s:
        to_terminal(s)
        rx = peer(s, ["rx", "-q", "got.bin"])
        s.wait_for("§")  # rx's first NAK, shown by the terminal
        s.keys("M-t")
        s.wait_for("specification:")
        s.literal("send.bin=x")
        s.keys("Enter")
        s.wait_for("===TRANSMIT FILE WITH XMODEM===")
        # The NAK rx sent first went to the terminal; the send starts on its next one.
        finish_send(s, rx, data)


def send_asked_for_at_the_prompt(binary):
    """rx is started while the name is typed: its NAK waits at the port and starts the
    send as soon as the name is entered, not on rx's next NAK 14 seconds later."""
    data = data_of(3000)
    with Session(binary, files={"meridox.def": EIGHT_BITS, "SEND.BIN": data}) as s:
        to_terminal(s)
        s.keys("M-t")
        s.wait_for("specification:")
        s.literal("send.bin=x")
        rx = peer(s, ["rx", "-q", "got.bin"])
        s.wait_for_unread()
        s.keys("Enter")
        s.wait_for("Sending Block # 1 - verified", timeout=3)
        finish_send(s, rx, data)


def main(binary):
    receive(binary)
    send(binary)
    send_asked_for_at_the_prompt(binary)


if __name__ == "__main__":
    main(sys.argv[1])
