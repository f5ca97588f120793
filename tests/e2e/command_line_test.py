"""Flags are answered without touching the terminal: --help and --version print and end
with status 0 even with TERM unset on a tiny terminal; an unknown argument is refused
with the usage on stderr and status 2, a bad value (or a device that is not there)
with one line naming it."""
import fcntl
import os
import struct
import subprocess
import sys
import termios

from harness import check


def run_on_pty(binary, args, env):
    """Runs the binary with a pty as its terminal; returns (status, stdout, stderr,
    whether the pty's modes stayed as they were)."""
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 10, 20, 0, 0))
    before = termios.tcgetattr(slave)
    proc = subprocess.run([binary] + args, stdin=slave, capture_output=True, env=env,
                          timeout=20)
    after = termios.tcgetattr(slave)
    os.close(master)
    os.close(slave)
    return proc.returncode, proc.stdout.decode(), proc.stderr.decode(), before == after


def main(binary):
    bare = {k: v for k, v in os.environ.items() if k != "TERM"}
    cases = [
        # args, status, where the text goes, what it holds
        (["--help"], 0, "out", "MERIDOX_COM1"),
        (["-h"], 0, "out", "meridox.def"),
        (["--version"], 0, "out", "meridox "),
        (["--bogus"], 2, "err", "Usage: meridox"),
        (["--help", "x"], 2, "err", "unknown argument"),
        (["--help"], 0, "out", "--baud"),
        (["--help"], 0, "out", "HOST[:PORT]"),
        (["--version"], 0, "out", "ncursesw "),
        (["--help"], 0, "out", "--ansi"),
        (["--ansi", "--bogus"], 2, "err", "unknown argument"),
    ]
    for args, status, stream, needle in cases:
        code, out, err, modes_kept = run_on_pty(binary, args, bare)
        check(code == status, "%s: status %d" % (args, code))
        text, other = (out, err) if stream == "out" else (err, out)
        check(needle in text, "%s: %r" % (args, text[:200]))
        check(other == "", "%s: also printed %r" % (args, other[:200]))
        check(modes_kept, "%s changed the terminal's modes" % args)
    one_line = [
        (["-b", "12345"], "meridox: -b: '12345'"),
        (["--parity=Q"], "meridox: --parity: 'Q'"),
        (["-l", "115200,N,9"], "meridox: -l: '9'"),
        (["--dial", "99"], "meridox: --dial: '99'"),
        (["-c"], "meridox: -c: a value is missing"),
        (["/dev/no-such-tty"], "meridox: /dev/no-such-tty: No such file"),
        (["5551234"], "meridox: '5551234' is neither"),
    ]
    for args, start in one_line:
        code, out, err, modes_kept = run_on_pty(binary, args, bare)
        check(code == 2, "%s: status %d" % (args, code))
        check(err.startswith(start) and err.count("\n") == 1, "%s: %r" % (args, err))
        check(out == "", "%s: printed %r" % (args, out))
        check(modes_kept, "%s changed the terminal's modes" % args)
    code, out, _, _ = run_on_pty(binary, ["--version"], bare)
    check(out.strip().split()[1][0].isdigit(), "version: %r" % out)


if __name__ == "__main__":
    main(sys.argv[1])
    print("1 passed, 0 failed")
