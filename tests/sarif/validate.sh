#!/bin/sh
# Validates scencheck-all's SARIF log with Microsoft's SARIF multitool, from
# npm into the build folder, on a fixture with every kind of result.
# Usage: validate.sh SCENCHECK_ALL WORK_DIR MULTITOOL_VERSION
set -u
program=$1
work=$2
version=$3
tool="$work/sarif-tool"
mkdir -p "$work" || exit 1
skip() {
  echo "SARIF validation skipped: $1"
  exit 0
}
command -v npm >/dev/null || skip "npm not found (.ci/run installs nodejs and npm)"
multitool="$tool/node_modules/@microsoft/sarif-multitool-linux/Sarif.Multitool"
if [ ! -f "$multitool" ]; then
  npm install --no-audit --no-fund --prefix "$tool" "@microsoft/sarif-multitool@$version" >"$work/npm.log" 2>&1 ||
    skip "npm cannot install @microsoft/sarif-multitool@$version (see $work/npm.log)"
fi
# npm runs no install scripts here, and the package's only one sets this.
chmod u+x "$multitool" || exit 1

fixture="$work/fixture"
rm -rf "$fixture"
mkdir -p "$fixture/d" || exit 1
printf '\201\136 comment\n\n#cmd\n  #cmd\n\201\224cmd\n' >"$fixture/d/faults.txt"
printf '\357\273\277text\n' >"$fixture/d/bom.txt"
# A Shift-JIS name, and characters a URI reference must escape.
odd_name=$(printf 'name \221\346 %%:#?.txt')
printf '\201\224\n' >"$fixture/d/$odd_name"
printf '\201\224\n' >"$fixture/absolute.txt"
printf 'x\n' >"$fixture/d/r_check.txt"
# Every log: the check, the check in Japanese, and a --fix run that mends.
run_log() {
  name=$1
  shift
  (cd "$fixture" && "$program" --format sarif --no-reports "$@") >"$work/$name.sarif"
}
run_log check d d/r_check.txt missing.txt "$fixture/absolute.txt"
status=$?
[ "$status" = 2 ] || { echo "scencheck-all: status $status, not 2 (a PATH is missing)"; exit 1; }
run_log check-ja --lang ja d missing.txt
cp "$fixture/d/faults.txt" "$fixture/mend.txt" || exit 1
run_log fix --fix mend.txt
[ "$?" = 0 ] || { echo "scencheck-all --fix: the mend left findings"; exit 1; }

failed=0
for name in check check-ja fix; do
  log="$work/$name.sarif"
  out=$("$multitool" validate --rule-kind "Gh;Sarif" "$log" 2>&1)
  echo "$name: $out"
  # The multitool's status is 0 whatever it finds: its findings are its lines.
  if echo "$out" | grep -E ': (error|warning) [A-Z]+[0-9]+:' >/dev/null; then
    echo "FAILED: $log breaks GitHub's or SARIF's rules"
    failed=1
  fi
  echo "$out" | grep 'Analysis completed successfully' >/dev/null || { echo "FAILED: the multitool did not finish"; failed=1; }
  # Only the root is a file: URI; every script lies under it.
  files=$(grep -o '"uri":"file:' "$log" | wc -l)
  [ "$files" -eq 1 ] || { echo "FAILED: $log names $files file: URIs, not only its root"; failed=1; }
done
exit $failed
