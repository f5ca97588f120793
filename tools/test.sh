#!/usr/bin/env bash
# Installs what the tests need, builds with warnings as errors, runs every test (the
# unit tests with the peer tests among them, then the end-to-end tests), then runs the
# unit tests once more under AddressSanitizer and UndefinedBehaviorSanitizer, and every
# fuzz target over its corpus and for a short while.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
python3 tools/check_layers.py
jobs=$(nproc)
cmake -S . -B build -DMERIDOX_WERROR=ON >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs" -L unit
# The end-to-end tests drive the real program in tmux and read its screen at wall-clock
# pace: they run after the unit tests, a few at a time, each once. Each wait is for
# screen text or bytes on the line (a fixed pause only where a test checks that
# nothing comes), so a busy machine makes them slower, not failed.
ctest --test-dir build --output-on-failure -j"$(( jobs < 6 ? jobs : 6 ))" -L e2e
cmake -S . -B build-sanitize -DMERIDOX_WERROR=ON -DMERIDOX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-sanitize -j"$jobs" --target meridox_tests meridox_peer_tests
# Under the sanitizers the interoperation matrix runs its pty cells only: the telnetd
# and noisy-relay cells run the same code through slower lines, and the plain run
# above has already passed them.
ctest --test-dir build-sanitize --output-on-failure -j"$jobs" -L unit \
  -E 'InteropMatrix\..*_(Noisy|VeryNoisy|Telnetd)_'
# Every fuzz target over its seed corpus, then 10 seconds of fuzzing each (clang).
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DMERIDOX_FUZZ=ON -DMERIDOX_WERROR=ON >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzz_targets
ctest --test-dir build-fuzz --output-on-failure -j"$jobs" -L fuzz
