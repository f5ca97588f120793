"""A terminal MERIDOX cannot drive, an unknown one or one that cannot move its cursor
(TERM=dumb), is refused at once: one clear line naming it and exit status 1, and no
file written."""
import os
import shutil
import subprocess
import sys
import tempfile

from harness import check


def run(binary, term):
    master, slave = os.openpty()
    directory = tempfile.mkdtemp(prefix="meridox-e2e-")
    env = {"PATH": os.environ.get("PATH", ""), "TERM": term, "LANG": "C.UTF-8",
           "MERIDOX_COM1": "/dev/null-no-such-line"}
    process = subprocess.Popen([os.path.abspath(binary)], stdin=slave, stdout=slave,
                               stderr=subprocess.PIPE, cwd=directory, env=env)
    os.close(slave)
    try:
        status = process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        status = None
    error = process.stderr.read().decode()
    os.close(master)
    left = os.listdir(directory)
    shutil.rmtree(directory, ignore_errors=True)
    return status, error, left


def main(binary):
    passed = 0
    for term, reason in (("dumb", "cannot move the cursor"), ("no-such-terminal-here", "")):
        status, error, left = run(binary, term)
        check(status == 1, "TERM=%s: exit status %r, stderr %r" % (term, status, error))
        check("TERM=%s" % term in error and reason in error, "TERM=%s: %r" % (term, error))
        check(error.count("\n") == 1, "TERM=%s: one line wanted: %r" % (term, error))
        check(left == [], "TERM=%s: files written: %r" % (term, left))
        passed += 1
    print("%d passed, 0 failed" % passed)


if __name__ == "__main__":
    main(sys.argv[1])
