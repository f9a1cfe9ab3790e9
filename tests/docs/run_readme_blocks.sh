#!/usr/bin/env bash
# run_readme_blocks.sh SRC WORK: runs each command block of SRC/README.md
# that an HTML comment marks as runnable, in a copy of SRC without its build
# folders and with a fresh HOME, as a newcomer would run them in a fresh
# clone. "<!-- runs -->" expects status 0 of the block, "<!-- runs, status N
# -->" status N. Each block runs in a fresh "bash -e" at the copy's root, in
# the README's order, so a later block finds what an earlier one built.
set -euo pipefail
src=$1
work=$2

rm -rf "$work"
mkdir -p "$work/home" "$work/blocks" "$work/src"
# The checkout as a clone holds it: no build folders.
tar -C "$src" --exclude=./build --exclude=./.git -cf - . | tar -C "$work/src" -xf -

# One file a block, and its expected status in BLOCK.status.
awk -v dir="$work/blocks" '
  /^<!-- runs(, status [0-9]+)? -->$/ { want = 0; if (match($0, /[0-9]+/)) want = substr($0, RSTART, RLENGTH); marked = 1; next }
  marked && /^```sh$/ { n++; file = sprintf("%s/%02d.sh", dir, n); print want > (file ".status"); inblock = 1; marked = 0; next }
  inblock && /^```$/ { inblock = 0; close(file); next }
  inblock { print > file; next }
  { marked = 0 }
' "$src/README.md"

blocks=("$work"/blocks/*.sh)
[ -e "${blocks[0]}" ] || { echo "FAIL: no block of README.md is marked as runnable" >&2; exit 1; }

# A newcomer's account: nothing of the tester's HOME, its own temporary
# folder. npm may reuse the packages the tester's cache already holds.
real_npm_cache=$(npm config get cache 2>/dev/null || true)
export HOME="$work/home"
export TMPDIR="$work/home"
[ -z "$real_npm_cache" ] || export npm_config_cache="$real_npm_cache"
export npm_config_prefer_offline=true
export CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-8}"

failed=0
for block in "${blocks[@]}"; do
  want=$(cat "$block.status")
  echo "==== $(basename "$block") (expects status $want):"
  cat "$block"
  set +e
  (cd "$work/src" && bash -e "$block") >"$block.log" 2>&1
  got=$?
  set -e
  if [ "$got" != "$want" ]; then
    echo "FAIL: status $got, not $want; its output:" >&2
    tail -n 40 "$block.log" >&2
    failed=1
  fi
done
exit $failed
