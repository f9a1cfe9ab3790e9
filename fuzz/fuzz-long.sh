#!/bin/sh
# Runs every fuzz target of a fuzz build for ten million executions or
# thirty minutes, whichever comes first, with inputs at full length from the
# start (-len_control=0: libFuzzer's slow growth of lengths would not reach
# the later read blocks in that time). The targets run side by side, each
# in JOBS forked workers. Prints each target's executions; on a finding
# prints its log's tail and fails.
# Usage: fuzz-long.sh [BUILD_DIR] [WORK_DIR] [JOBS]
#   BUILD_DIR  default build/fuzz (cmake --preset fuzz && cmake --build --preset fuzz)
#   WORK_DIR   scratch corpora and logs, default /tmp/scencheck-fuzz-long
# RUNS and SECONDS in the environment change the two bounds.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/fuzz}
work=${2:-/tmp/scencheck-fuzz-long}
jobs=${3:-2}
runs=${RUNS:-10000000}
seconds=${SECONDS_EACH:-1800}
# One target; its line goes to $work/$target/result.
fuzz_one() {
  target=$1
  # As the suite runs them: the server's inputs reach past its header cap,
  # the others span four of the fuzz build's 4 KiB read blocks.
  max_len=16384
  [ "$target" = lsp_message_fuzz ] && max_len=9000
  rm -rf "${work:?}/$target"
  mkdir -p "$work/$target/corpus"
  log=$work/$target/log
  start=$(date +%s)
  if "$build/fuzz/$target" -fork="$jobs" -runs="$runs" -max_total_time="$seconds" -max_len="$max_len" \
       -len_control=0 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$work/$target/" \
       "$work/$target/corpus" "$here/corpus/$target" >"$log" 2>&1; then
    executed=$(grep -Eo '^#[0-9]+' "$log" | tail -1 | tr -d '#')
    echo "$target: ${executed:-?} executions in $(($(date +%s) - start)) s, 0 findings" >"$work/$target/result"
  else
    { tail -40 "$log"; echo "$target: finding; the input is in $work/$target/"; } >"$work/$target/result"
    return 1
  fi
}

targets="scan_fuzz mend_fuzz lsp_message_fuzz check_path_fuzz"
pids=
for target in $targets; do
  fuzz_one "$target" &
  pids="$pids $!"
done
status=0
for pid in $pids; do
  wait "$pid" || status=1
done
for target in $targets; do cat "$work/$target/result"; done
exit $status
