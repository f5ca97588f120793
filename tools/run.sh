#!/usr/bin/env bash
# Builds MERIDOX and starts it in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DMERIDOX_TESTS=OFF >/dev/null
cmake --build build -j"$(nproc)" --target meridox
exec build/meridox
