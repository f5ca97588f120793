#!/usr/bin/env bash
# Builds the fuzz targets with clang and fuzzes each one for the given seconds
# (default 60), one after another; prints each target's executions per second and
# coverage. Usage: tools/fuzz.sh [SECONDS] [TARGET...]
# New inputs that find new coverage are kept in build-fuzz/corpus/TARGET; copy the
# ones worth keeping into tests/fuzz/corpus/TARGET. A crash leaves crash-* here.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DMERIDOX_FUZZ=ON -DMERIDOX_WERROR=ON >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_targets
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" _fuzz.cpp)"); done
fi
for t in "${targets[@]}"; do
  mkdir -p "build-fuzz/corpus/$t"
  echo "== $t"
  build-fuzz/tests/fuzz/${t}_fuzz -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -print_final_stats=1 -artifact_prefix="$PWD/" \
    "build-fuzz/corpus/$t" "tests/fuzz/corpus/$t" 2>&1 |
    grep -E "DONE|stat::average_exec_per_sec|must hold|SUMMARY|ERROR" || true
done
