#!/usr/bin/env python3
"""Fails on an #include in src/ that breaks the layer rule of docs/design.md:

    platform  <-  core  <-  config, transfer, dial  <-  core/driver  <-  main.cpp

platform includes only platform; core includes platform, core and the state records
ProgramState gathers from the subsystems (and those records include no more than
platform and each other); a subsystem includes platform, core and the subsystems; the
driver includes all of them."""
import pathlib
import re
import sys

SUBSYSTEMS = {"config", "transfer", "dial"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def layer_of(relative: pathlib.PurePosixPath) -> str:
    # The driver lives in core/driver/ but is the layer above the subsystems.
    if relative.parts[:2] == ("core", "driver") and len(relative.parts) > 2:
        return "driver"
    return relative.parts[0] if len(relative.parts) > 1 else "main"


def includes(path: pathlib.Path):
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        match = INCLUDE.match(line)
        if match:
            yield number, match.group(1)


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
    src = root / "src"
    # The subsystem headers ProgramState gathers, and the subsystem headers they include
    # that look like records themselves (including no core, driver or main header): a
    # record that includes a dialog's header is the break, not the dialog.
    def record_like(target):
        path = src / target
        return not path.exists() or all(
            layer_of(pathlib.PurePosixPath(t)) in SUBSYSTEMS | {"platform"}
            for _, t in includes(path))

    state_records = set()
    program_state = src / "core" / "program_state.h"
    pending = [program_state]
    while pending:
        including = pending.pop()
        for _, target in includes(including):
            if target.split("/")[0] not in SUBSYSTEMS or target in state_records:
                continue
            if including != program_state and not record_like(target):
                continue
            state_records.add(target)
            if (src / target).exists():
                pending.append(src / target)
    allowed = {
        "platform": {"platform"},
        "core": {"platform", "core"},
        "driver": {"platform", "core", "driver"} | SUBSYSTEMS,
        "main": {"platform", "core", "driver", "main"} | SUBSYSTEMS,
    }
    for subsystem in SUBSYSTEMS:
        allowed[subsystem] = {"platform", "core"} | SUBSYSTEMS
    broken = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        relative = pathlib.PurePosixPath(path.relative_to(src).as_posix())
        here = layer_of(relative)
        for number, target in includes(path):
            there = layer_of(pathlib.PurePosixPath(target))
            if str(relative) in state_records:
                ok = there == "platform" or target in state_records
            else:
                ok = there in allowed.get(here, set()) or (here == "core" and target in state_records)
            if not ok:
                broken.append(f"src/{relative}:{number}: {here} may not include {target}")
    for line in broken:
        print(line)
    if broken:
        print("layer rule broken (see docs/design.md)")
    return 1 if broken else 0


if __name__ == "__main__":
    sys.exit(main())
