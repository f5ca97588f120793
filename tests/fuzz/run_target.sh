#!/usr/bin/env bash
# Runs one fuzz target over its seed corpus, then fuzzes it for the given seconds.
# New inputs go to a scratch directory; a crashing input is written to the current
# directory (crash-*) and the run fails. Usage: run_target.sh TARGET CORPUS SECONDS
set -euo pipefail
target=$1 corpus=$2 seconds=$3
scratch=$(mktemp -d)
logs=$(mktemp -d)
trap 'rm -rf "$scratch" "$logs"' EXIT
mkdir -p "$corpus"
"$target" -runs=0 -artifact_prefix="$PWD/" "$corpus" >"$logs/seeds.log" 2>&1 || { cat "$logs/seeds.log"; exit 1; }
status=0
"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -print_final_stats=1 -artifact_prefix="$PWD/" "$scratch" "$corpus" >"$logs/fuzz.log" 2>&1 || status=$?
grep -E "DONE|stat::number_of_executed_units|stat::average_exec_per_sec" "$logs/fuzz.log" || true
[ "$status" -eq 0 ] || tail -60 "$logs/fuzz.log"
exit "$status"
