#!/bin/sh
# Runs scencheck on each sample script and shows its console, its exit status
# and its report. Console and report are Shift-JIS; iconv turns them into
# UTF-8 for the terminal.
# Then runs scencheck-all on the folder of both, as a pipeline would.
# Usage: show-sample.sh SCENCHECK EXAMPLES_DIR WORK_DIR SCENCHECK_ALL
set -eu
tool=$1 examples=$2 work=$3 all=$4

mkdir -p "$work"
for name in faults clean; do
  cp "$examples/$name.txt" "$work/$name.txt"
  status=0
  (cd "$work" && "$tool" "$name.txt" > "$name.console") || status=$?
  echo "==== console of: scencheck $name.txt"
  iconv -f CP932 -t UTF-8 "$work/$name.console"
  echo "==== exit status: $status"
  echo "==== report: ${name}_check.txt"
  iconv -f CP932 -t UTF-8 "$work/${name}_check.txt" | tr -d '\r'
  echo
done
status=0
echo "==== scencheck-all ."
(cd "$work" && "$all" .) || status=$?
echo "==== exit status: $status"
echo
echo "Scripts, consoles and reports are in $work"
