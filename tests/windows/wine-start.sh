#!/bin/sh
# Readies Wine for the Windows leg: starts the wineserver that serves the
# whole test run, then starts scencheck.exe once, which on the first run also
# makes the prefix. Wine's own processes stay behind after that start, so its
# output goes to a file: a pipe would stay open as long as they live.
# Usage: wine-start.sh LEG_DIR
set -eu
leg=$1
"$leg/wine-run" --start </dev/null >/dev/null 2>&1
status=0
"$leg/wine-run" "$leg/scencheck.exe" </dev/null >"$leg/warm-up.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ] || ! grep -q '^argv\[0\]=' "$leg/warm-up.txt"; then
  echo "scencheck.exe did not start under Wine (status $status):"
  cat "$leg/warm-up.txt"
  exit 1
fi
echo "scencheck.exe starts under Wine"
