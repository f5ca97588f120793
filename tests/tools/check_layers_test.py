"""The layer check (tools/check_layers.py) passes on the tree as it is and fails, naming
file and line, on each kind of include that breaks the rule of docs/design.md; the
includes the rule allows stay allowed."""
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
CHECK = ROOT / "tools" / "check_layers.py"

# The file that gains an include on its first line, the header it includes, and whether
# the rule allows it.
CASES = [
    ("platform/cp437.cpp", "core/context.h", False),          # platform on the program
    ("platform/failure.h", "usage.h", False),                 # platform on main's own
    ("core/text.cpp", "config/key_file.h", False),            # core on a subsystem dialog
    ("core/status_line.cpp", "core/driver/dispatch.h", False),  # core on the driver
    ("config/key_file.cpp", "core/driver/program.h", False),  # a subsystem on the driver
    ("dial/dial_state.h", "core/context.h", False),           # a state record on core
    ("dial/dial_state.h", "dial/dialing.h", False),           # a state record on a dialog
    ("core/text.cpp", "config/settings.h", True),             # core on a state record
    ("dial/dialing.cpp", "transfer/file_prompt.h", True),     # a subsystem on another
    ("core/driver/startup.cpp", "dial/dialing.h", True),      # the driver on a subsystem
    ("dial/dial_state.h", "platform/failure.h", True),        # a state record on platform
]


def check(root):
    return subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True,
                          text=True, timeout=60)


def main():
    failures = []
    work = pathlib.Path(tempfile.mkdtemp(prefix="meridox-layers-"))
    try:
        tree = work / "tree"
        shutil.copytree(ROOT / "src", tree / "src")
        untouched = check(tree)
        if untouched.returncode != 0 or untouched.stdout:
            failures.append("the tree as it is: %d %r" % (untouched.returncode, untouched.stdout))
        for name, target, allowed in CASES:
            path = tree / "src" / name
            original = path.read_text(encoding="utf-8")
            path.write_text('#include "%s"\n' % target + original, encoding="utf-8")
            result = check(tree)
            path.write_text(original, encoding="utf-8")
            named = "src/%s:1: " % name in result.stdout
            if allowed and result.returncode != 0:
                failures.append("%s including %s refused: %r" % (name, target, result.stdout))
            if not allowed and (result.returncode != 1 or not named):
                failures.append("%s including %s: status %d, %r" %
                                (name, target, result.returncode, result.stdout))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for failure in failures:
        print(failure)
    if failures:
        sys.exit(1)
    print("%d passed, 0 failed" % (len(CASES) + 1))


if __name__ == "__main__":
    main()
