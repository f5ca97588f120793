"""New line settings from Alt-P and from Alt-F (applied and saved) reach a call made
through the built-in modem without hanging it up: the telnet host on 127.0.0.1 keeps
its one connection and gets what is typed after each change."""
import socket
import sys
import threading

from harness import Session, check, wait_for_file


def echo_host(listener, accepted):
    """Answers each line it gets with the line in brackets; counts connections."""
    listener.settimeout(30)
    while True:
        try:
            conn, _ = listener.accept()
        except (socket.timeout, OSError):
            return
        accepted.append(conn)
        threading.Thread(target=echo, args=(conn,), daemon=True).start()


def echo(conn):
    with conn:
        conn.sendall(b"Welcome to the echo host\r\n")
        conn.settimeout(30)
        line = b""
        while True:
            try:
                data = conn.recv(100)
            except (socket.timeout, OSError):
                return
            if not data:
                return
            # Telnet negotiation from the modem is no text of the user's.
            line += bytes(b for b in data if 32 <= b < 127 or b == 13)
            while b"\r" in line:
                text, line = line.split(b"\r", 1)
                conn.sendall(b"[" + text + b"]\r\n")


def typed_reaches_host(s, text):
    s.literal(text)
    s.keys("Enter")
    s.wait_for("[" + text + "]", timeout=10)


def main(binary):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(2)
    port = listener.getsockname()[1]
    accepted = []
    threading.Thread(target=echo_host, args=(listener, accepted), daemon=True).start()
    with Session(binary, env={"MERIDOX_COM1": "modem"}) as s:
        s.wait_for("Hit any key to continue ...")
        s.keys("x")
        s.wait_for("===Proceed ...")
        s.literal("ATDT127.0.0.1:%d" % port)
        s.keys("Enter")
        s.wait_for("Welcome to the echo host", timeout=15)
        typed_reaches_host(s, "before")

        s.keys("M-p")
        s.wait_for("Present parameters: 300,E,7,1,")
        s.keys("4")
        s.wait_for("New parameters are: 1200,N,8,1")
        s.wait_for("===Proceed ...")
        typed_reaches_host(s, "after-alt-p")

        s.keys("M-f")
        s.wait_for("*** Enter new values")
        s.literal("2400")
        s.keys("Enter")
        s.keys("Escape")
        s.wait_for("Parity          E \u2190")  # the ESC echoed, alone: no Alt prefix
        s.keys("Enter")
        s.wait_for("*** New values ok (y/n)?")
        s.keys("y")
        s.wait_for("*** Make these changes permanent (y/n)?")
        s.keys("y")
        s.wait_for("===Proceed ...")
        saved = wait_for_file(s, "meridox.def", 1)
        check(b'"Baud rate","2400"' in saved, "meridox.def: %r" % saved)
        typed_reaches_host(s, "after-alt-f")

        s.keys("M-p")
        s.wait_for("Present parameters: 2400,E,7,1")
        s.keys("x")
        s.wait_for("(Present parameters still in effect)")
        check(len(accepted) == 1, "the host was called %d times" % len(accepted))
        check(not any("NO CARRIER" in row for row in s.screen()), "the call was dropped")
    listener.close()


if __name__ == "__main__":
    main(sys.argv[1])
    print("1 passed, 0 failed")
