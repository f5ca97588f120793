"""No usable serial port: the screen says so, the program ends with a failing status,
and once the host terminal is restored one line on stderr names the device and why."""
import ctypes
import fcntl
import os
import signal
import struct
import sys

from harness import Session, check

# A pty master's slave number, and locking or unlocking its slave (asm-generic/ioctls.h).
TIOCGPTN, TIOCSPTLCK = 0x80045430, 0x40045431


def run(binary, device, reason, shown="*** This program requires that you have a serial port."):
    with Session(binary, env={"MERIDOX_COM1": device}, capture_exit=True) as s:
        s.wait_for("Hit any key to continue ...")
        s.keys("x")
        s.wait_for(shown)
        status, error = s.exit_status()
        check(status != 0, "%s: exit status %d" % (device, status))
        check(error == "meridox: %s: %s\n" % (device, reason), "%s: stderr %r" % (device, error))


def main(binary):
    passed = 0
    run(binary, "/no/such/serial/device", "no such file")
    passed += 1
    run(binary, "/dev/null", "not a tty")
    passed += 1
    # A line another program holds: a child named for the part takes the lock.
    master, slave = os.openpty()
    ready_r, ready_w = os.pipe()
    child = os.fork()
    if child == 0:
        ctypes.CDLL(None).prctl(15, b"line-holder", 0, 0, 0)  # PR_SET_NAME
        holder = os.open(os.ttyname(slave), os.O_RDWR | os.O_NOCTTY)
        fcntl.flock(holder, fcntl.LOCK_EX | fcntl.LOCK_NB)
        os.write(ready_w, b"k")
        signal.pause()
        os._exit(0)
    os.read(ready_r, 1)
    try:
        run(binary, os.ttyname(slave), "in use by process %d (line-holder)" % child)
        passed += 1
    finally:
        os.kill(child, signal.SIGKILL)
        os.waitpid(child, 0)
    os.close(slave)
    os.close(master)
    # A tty whose every open fails with EIO (a pty whose master keeps it locked): even the
    # built-in settings cannot be had, and start-up ends once, naming device and error.
    master = os.open("/dev/ptmx", os.O_RDWR | os.O_NOCTTY)
    number = struct.unpack("I", fcntl.ioctl(master, TIOCGPTN, b"\0" * 4))[0]
    fcntl.ioctl(master, TIOCSPTLCK, struct.pack("i", 1))
    locked = "/dev/pts/%d" % number
    try:
        run(binary, locked, "Input/output error",
            shown="*** The serial port cannot be used: %s: Input/output error" % locked)
        passed += 1
    finally:
        os.close(master)
    print("%d passed, 0 failed" % passed)


if __name__ == "__main__":
    main(sys.argv[1])
