"""Dialing from the directory with the built-in modem: an entry 127.0.0.1:PORT of a
test host connects; a host-name entry (localhost) is looked up while the screen goes
on; Alt-Q against a host that refuses twice and then answers connects; Alt-Q of a
number that reaches no one goes on after each NO CARRIER."""
import socket
import sys
import threading
import time

from dial_files import defaults, directory
from harness import Session, check


def greeter(listener, greeting):
    listener.settimeout(30)
    try:
        conn, _ = listener.accept()
    except socket.timeout:
        return
    with conn:
        conn.sendall(greeting)
        conn.settimeout(10)
        try:
            conn.recv(100)
        except socket.timeout:
            pass


def host(greeting, listen=True):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    if listen:
        listener.listen(1)
        threading.Thread(target=greeter, args=(listener, greeting), daemon=True).start()
    return listener


def start(binary, entries, **defaults_changes):
    files = {"meridox.dir": directory(entries), "meridox.def": defaults(**defaults_changes)}
    s = Session(binary, env={"MERIDOX_COM1": "modem"}, files=files)
    s.wait_for("Hit any key to continue ...")
    s.keys("x")
    s.wait_for("===Proceed ...")
    return s


def dial(s, entry):
    s.keys("M-d")
    s.wait_for("===DIALING DIRECTORY")
    s.literal(entry)
    s.keys("Enter")


def dial_by_address(binary):
    listener = host(b"Welcome to the address host\r\n")
    port = listener.getsockname()[1]
    entries = {12: (b"Address host", b"127.0.0.1:%d" % port, b"1200", b"N", b"8", b"1")}
    with start(binary, entries) as s:
        dial(s, "12")
        s.wait_for("===DIALING Address host")
        s.wait_for("CONNECT 1200", timeout=15)
        s.wait_for("Welcome to the address host")
    listener.close()


def dial_by_name(binary):
    listener = host(b"Welcome to localhost\r\n")
    port = listener.getsockname()[1]
    entries = {2: (b"Named host", b"localhost:%d" % port, b"2400", b"N", b"8", b"1")}
    with start(binary, entries) as s:
        dial(s, "2")
        s.wait_for("===DIALING Named host")
        # The program answers keys while the modem looks the name up and dials.
        s.keys("M-z")
        s.wait_for("Elapsed time this call")
        s.wait_for("CONNECT 2400", timeout=15)
        s.wait_for("Welcome to localhost")
    listener.close()


def busy_count(s):
    return sum(row.count("BUSY") for row in s.screen())


def redial_until_answered(binary):
    listener = host(b"", listen=False)  # bound, not listening: connections are refused
    port = listener.getsockname()[1]
    entries = {1: (b"Busy host", b"127.0.0.1:%d" % port, b"1200", b"N", b"8", b"1")}
    with start(binary, entries, **{"Redial delay": "2"}) as s:
        dial(s, "1")
        s.wait_for("BUSY", timeout=15)
        s.keys("M-q")
        s.wait_for("Redialing...", timeout=30)
        # Two refused attempts, then the host answers.
        deadline = time.monotonic() + 30
        while busy_count(s) < 2 and time.monotonic() < deadline:
            time.sleep(0.05)
        check(busy_count(s) >= 2, "not refused twice:\n" + "\n".join(s.screen()))
        listener.listen(1)
        threading.Thread(target=greeter, args=(listener, b"Finally\r\n"), daemon=True).start()
        s.wait_for("REMOTE COMPUTER ON LINE", timeout=30)
        s.keys("x")
        s.wait_for("===CONNECTED WITH Busy host")
        s.wait_for("Finally")
    listener.close()


def count_on_screen(s, text):
    return sum(row.count(text) for row in s.screen())


def redial_of_a_number_no_one_answers(binary):
    """A telephone number reaches no one through the built-in modem: each attempt gives
    NO CARRIER and the redial goes on until a key ends it."""
    entries = {3: (b"Phone only", b"555-1212", b"1200", b"N", b"8", b"1")}
    with start(binary, entries, **{"Redial delay": "2"}) as s:
        dial(s, "3")
        s.wait_for("NO CARRIER", timeout=15)
        s.keys("M-q")
        s.wait_for("Redialing...", timeout=10)
        deadline = time.monotonic() + 30
        while count_on_screen(s, "NO CARRIER") < 3 and time.monotonic() < deadline:
            time.sleep(0.05)
        rows = s.screen()
        check(count_on_screen(s, "NO CARRIER") >= 3, "the redial stopped:\n" + "\n".join(rows))
        check(count_on_screen(s, "===REDIALING Phone only") >= 3, "\n".join(rows))
        s.keys("k")
        s.wait_for("===REDIAL TERMINATED...back in terminal mode")
        s.wait_for("===Proceed ...")


def main(binary):
    dial_by_address(binary)
    dial_by_name(binary)
    redial_until_answered(binary)
    redial_of_a_number_no_one_answers(binary)


if __name__ == "__main__":
    main(sys.argv[1])
    print("4 passed, 0 failed")
