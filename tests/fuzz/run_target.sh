#!/usr/bin/env bash
# Runs one fuzz target over its seed corpus, checks that it keeps checking each input
# for leaks, then fuzzes it for the given seconds.
# New inputs go to a scratch directory; a crashing input is written to the current
# directory (crash-*) and the run fails. Usage: run_target.sh TARGET CORPUS SECONDS
set -euo pipefail
target=$1 corpus=$2 seconds=$3
scratch=$(mktemp -d)
logs=$(mktemp -d)
trap 'rm -rf "$scratch" "$logs"' EXIT
mkdir -p "$corpus"
"$target" -runs=0 -artifact_prefix="$PWD/" "$corpus" >"$logs/seeds.log" 2>&1 || { cat "$logs/seeds.log"; exit 1; }
# Each input's leaks stay visible: libFuzzer stops looking for them once more than a
# thousand inputs have each left more allocations than frees behind (memory the target
# keeps from one input to the next, as a cache or setenv does). Such an input is run
# twice, so 2,500 runs show it.
leak_check_given_up() {
  if grep -q "disabled leak detection" "$1"; then
    echo "libFuzzer gave up checking each input for leaks: the target keeps memory across inputs"
    return 0
  fi
  return 1
}
"$target" -runs=2500 -max_len=65536 -rss_limit_mb=2048 -artifact_prefix="$PWD/" \
  "$scratch" "$corpus" >"$logs/leaks.log" 2>&1 || { tail -60 "$logs/leaks.log"; exit 1; }
leak_check_given_up "$logs/leaks.log" && exit 1
status=0
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 -artifact_prefix="$PWD/" "$scratch" "$corpus" >"$logs/fuzz.log" 2>&1 || status=$?
grep -E "DONE|stat::number_of_executed_units|stat::average_exec_per_sec" "$logs/fuzz.log" || true
[ "$status" -eq 0 ] || tail -60 "$logs/fuzz.log"
leak_check_given_up "$logs/fuzz.log" && status=1
exit "$status"
