"""meridox.dir and meridox.def as the dialing tests give them to the program, built
byte by byte from the formats in docs/file-formats.md."""
import struct

from harness import defaults_file


def record(name=b"", number=b"", baud=b"", parity=b" ", data=b" ", stop=b" ", echo=b" ",
           messages=b" ", strip_count=0, strip=b"", pacing=b"", pacing_length=0):
    number = number[:36]
    data_bytes = (name[:24].ljust(24) + number.rjust(36) + struct.pack("<h", len(number)) +
                  baud[:4].rjust(4) + parity + data + stop + echo + messages +
                  struct.pack("<h", strip_count) + strip[:26].ljust(26) + pacing[:3].ljust(3) +
                  struct.pack("<h", pacing_length) + b" " * 24)
    assert len(data_bytes) == 128
    return data_bytes


BLANK = record(b"-" * 24, b"- --- --- ----", b"300", b"E", b"7", b"1", b"N", b"N", 0, b"/" * 26)


def directory(entries, dial_command=b"ATDT"):
    """entries: {number: (name, phone, baud, parity, data bits, stop bits)}."""
    out = record(b"INITIALIII") + record(number=dial_command) + record() + record()
    for n in range(1, 61):
        if n in entries:
            name, phone, baud, parity, data, stop = entries[n]
            out += record(name, phone, baud, parity, data, stop, b"N", b"N", 0, b"/" * 26)
        else:
            out += BLANK
    assert len(out) == 8192
    return out


def defaults(**changes):
    """meridox.def with some values changed, e.g. defaults(**{"Redial delay": "2"})."""
    return defaults_file(**changes)
