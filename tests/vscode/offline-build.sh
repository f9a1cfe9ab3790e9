#!/bin/sh
# A plain configure and build with the network cut and an empty npm cache:
# the build succeeds, says it skipped the .vsix, and packs none.
#   offline-build.sh SOURCE WORK CXX
# Without a network namespace (unshare -rn) npm is still kept offline by
# npm_config_offline and the empty cache.
set -eu
source=$1 work=$2 cxx=$3
rm -rf "$work"
mkdir -p "$work/npm-cache"
export npm_config_cache="$work/npm-cache" npm_config_offline=true
cut=
if unshare -rn true 2>/dev/null; then
  cut="unshare -rn"
else
  echo "no network namespace here: npm is kept offline by its settings alone"
fi
log=$work/build.log
if ! $cut cmake -S "$source" -B "$work/build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
     -DCMAKE_CXX_COMPILER="$cxx" -DSCENCHECK_BUILD_TESTS=OFF -DSCENCHECK_VSCODE=ON >"$log" 2>&1 ||
   ! $cut cmake --build "$work/build" >>"$log" 2>&1; then
  cat "$log"
  echo "FAIL: the build without the network failed" >&2
  exit 1
fi
grep -q "VS Code extension skipped: its npm packages are not in npm's cache" "$log" || {
  cat "$log"
  echo "FAIL: the build did not say it skipped the .vsix" >&2
  exit 1
}
if ls "$work/build"/*.vsix >/dev/null 2>&1; then
  echo "FAIL: a .vsix was packed without its npm packages" >&2
  exit 1
fi
[ -x "$work/build/scencheck-all" ] || { echo "FAIL: no scencheck-all was built" >&2; exit 1; }
grep "VS Code extension skipped" "$log"
