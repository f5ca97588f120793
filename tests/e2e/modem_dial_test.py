"""The built-in modem from the terminal: ATDT to a telnet host on 127.0.0.1 connects and
shows its greeting; what is typed reaches the host; Ctrl-End reaches it as the telnet BREAK;
the host hanging up gives NO CARRIER."""
import socket
import sys
import threading

from harness import Session, check

IAC, WILL, DO, ECHO, SGA, BRK = 255, 251, 253, 1, 3, 243


def serve(listener, got, done):
    listener.settimeout(20)
    try:
        conn, _ = listener.accept()
    except socket.timeout:
        return
    with conn:
        conn.settimeout(20)
        conn.sendall(bytes([IAC, WILL, ECHO, IAC, WILL, SGA]) + b"Welcome to the test board\r\nName? ")
        data = b""
        while b"\r" not in data:
            chunk = conn.recv(100)
            if not chunk:
                return
            # Telnet answers from the modem come first; keep only the data bytes.
            data += chunk
        got.append(data)
        conn.sendall(b"\r\nSend a break\r\n")
        while bytes([IAC, BRK]) not in data:
            chunk = conn.recv(100)
            if not chunk:
                return
            data += chunk
        conn.sendall(b"\r\nGoodbye\r\n")
        done.wait(5)


def main(binary):
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    port = listener.getsockname()[1]
    got, done = [], threading.Event()
    server = threading.Thread(target=serve, args=(listener, got, done), daemon=True)
    server.start()
    with Session(binary, env={"MERIDOX_COM1": "modem"}) as s:
        s.wait_for("Hit any key to continue ...")
        s.keys("x")
        s.wait_for("===Proceed ...")
        s.literal("AT")
        s.keys("Enter")
        s.wait_for("OK")
        s.literal("ATDT127.0.0.1:%d" % port)
        s.keys("Enter")
        s.wait_for("CONNECT", timeout=15)
        s.wait_for("Welcome to the test board", timeout=5)
        s.literal("guest")
        s.keys("Enter")
        s.wait_for("Send a break", timeout=5)
        s.keys("C-End")
        s.wait_for("Goodbye", timeout=5)
        data = got[0] if got else b""
        # Without binary mode a telnet CR goes out as CR NUL.
        check(data.endswith(b"guest\r\x00"), "the host got %r" % data)
        done.set()
        s.wait_for("NO CARRIER", timeout=5)
    listener.close()


if __name__ == "__main__":
    main(sys.argv[1])
    print("1 passed, 0 failed")
