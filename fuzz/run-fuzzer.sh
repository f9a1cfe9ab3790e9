#!/bin/sh
# Runs one fuzz target for a bounded time on a scratch copy of its corpus and
# prints the summary; on a finding prints the whole log and fails.
# Usage: run-fuzzer.sh TARGET SEED_CORPUS WORK_DIR SECONDS [MAX_LEN]
# MAX_LEN (default 16384) lets inputs span four of the fuzz build's 4 KiB
# read blocks, so that every block boundary can be reached.
set -eu
target=$1 seeds=$2 work=$3 seconds=$4 max_len=${5:-16384}
rm -rf "$work"
mkdir -p "$work/corpus"
log=$work/log
if "$target" -max_total_time="$seconds" -max_len="$max_len" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048 \
     -artifact_prefix="$work/" "$work/corpus" "$seeds" >"$log" 2>&1; then
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
  echo "new inputs kept in $work/corpus: $(ls "$work/corpus" | wc -l)"
else
  cat "$log"
  echo "finding: see $work/ for the input that shows it" >&2
  exit 1
fi
