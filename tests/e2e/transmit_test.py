"""Transmission with a pty as the line: text up to the end-of-file mark of the last
record, paced lines answered by the far end's prompt, and binary with every byte value."""
import os
import sys
import time

from harness import Session, check, defaults_file, wait_for_file


def read_exactly(s, count, timeout=30.0):
    """Reads what the program sends until count bytes came; returns them and clears."""
    data = s.read_line(count, timeout=timeout)
    s.received = b""
    check(len(data) == count, "%d bytes came, not %d: %r\n%s" % (
        len(data), count, data[-80:], "\n".join(s.screen())))
    return data


def nothing_more(s, wait=0.3):
    time.sleep(wait)
    more = s.read_line(1, timeout=0.1)
    check(more == b"", "unexpected on the line: %r" % more)


def start_transmission(s, entry):
    s.keys("M-t")
    s.wait_for("===TRANSMIT A FILE===")
    s.wait_for("specification:")
    s.literal(entry)
    s.keys("Enter")


def to_terminal(s):
    s.wait_for("Hit any key to continue ...")
    s.keys("x")
    s.wait_for("===Proceed ...")


def text_with_end_of_file_mark(binary):
    # An end-of-file mark in the first record goes out like any byte; the one in the
    # last record ends the text, and what follows it is never sent.
    head = b"first\x1a record\r\n".ljust(126, b".") + b"\r\n"
    body = b"second line\r\nlast line\r\n"
    content = head + body + b"\x1aNOT SENT\r\n"
    with Session(binary, files={"SEND.TXT": content}) as s:
        to_terminal(s)
        start_transmission(s, "send.txt")
        sent = read_exactly(s, len(head + body))
        check(sent == head + body, repr(sent))
        s.wait_for("===END OF FILE B:SEND.TXT===")
        nothing_more(s)
        s.wait_for("last line")


def paced_by_prompt(binary):
    # Lines longer than a record: each CR LF in a full record goes out as a blank and
    # CR, and the next line waits for the prompt, which comes in two pieces and in
    # another case than typed.
    lines = [b"%d: " % i + b"x" * 59 for i in range(1, 6)]  # 64 bytes with CR LF
    content = b"".join(line + b"\r\n" for line in lines)
    with Session(binary, files={"PACED.TXT": content}) as s:
        to_terminal(s)
        start_transmission(s, "paced.txt=pok>")
        got = []
        while len(got) < len(lines):
            deadline = time.monotonic() + 10
            while not s.received.endswith(b"\r") and time.monotonic() < deadline:
                s.read_line(len(s.received) + 1, timeout=0.2)
            line, s.received = s.received, b""
            check(line.endswith(b"\r"), "no line end: %r" % line)
            got.append(line)
            nothing_more(s)  # waits for the prompt, after the last line too
            s.send(b"\r\nready, o")
            time.sleep(0.1)
            s.send(b"K>")
        # The fifth line is the last record's, sent byte by byte: no blank before its CR.
        expected = [line + b" \r" for line in lines[:4]] + [lines[4] + b"\r"]
        check(got == expected, "sent %r" % got)
        s.wait_for("===END OF FILE B:PACED.TXT===")


def paced_paused_by_a_command(binary):
    # Eight lines of 16 bytes fill the first record. A screen dump during the wait after
    # the second line pauses the transmission there; it goes on with the third line,
    # with line 25 showing the transmission again, and no line is left out.
    lines = [b"paced line %03d" % i for i in range(12)]
    content = b"".join(line + b"\r\n" for line in lines)
    with Session(binary, files={"PACED.TXT": content}) as s:
        to_terminal(s)
        start_transmission(s, "paced.txt=p>")
        got = b""
        for number in range(len(lines)):
            deadline = time.monotonic() + 10
            while got.count(b"\r") <= number and time.monotonic() < deadline:
                got = s.read_line(len(s.received) + 1, timeout=0.2)
            if number == 1:
                time.sleep(0.3)
                got = s.read_line(len(s.received) + 1, timeout=0.1)
                check(got.count(b"\r") == 2, "did not wait for the prompt: %r" % got)
                s.keys("M-s")
                wait_for_file(s, "SCRNDUMP.MDX", 24 * 81)
                rows = s.wait_for("percent remain:")
                check("Transmitting B:PACED.TXT=P>" in rows[24], rows[24])
            s.send(b">")
        expected = b"".join(line + b" \r" for line in lines[:8]) + b"".join(
            line + b"\r" for line in lines[8:])
        check(got == expected, "sent %r" % got)
        s.wait_for("===END OF FILE B:PACED.TXT===")


def binary_every_byte(binary):
    content = bytes(range(256)) * 4 + bytes(range(255, -1, -1))[:77]
    defaults = defaults_file(Baud_rate="9600", Parity="N", Data_bits="8")
    with Session(binary, files={"ALL.BIN": content, "meridox.def": defaults}) as s:
        to_terminal(s)
        start_transmission(s, "all.bin=b")
        s.wait_for("(sending file as binary...)")
        sent = read_exactly(s, len(content))
        check(sent == content, "binary differs at %d" % next(
            (i for i, (a, b) in enumerate(zip(sent, content)) if a != b), -1))
        s.wait_for("===END OF FILE B:ALL.BIN===")
        nothing_more(s)


def main(binary):
    text_with_end_of_file_mark(binary)
    paced_by_prompt(binary)
    paced_paused_by_a_command(binary)
    binary_every_byte(binary)


if __name__ == "__main__":
    main(sys.argv[1])
    print("4 passed, 0 failed")
