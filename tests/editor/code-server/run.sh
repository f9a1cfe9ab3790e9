#!/bin/sh
# The .vsix in a real VS Code: code-server on Node 24 in Debian's headless
# Chromium, driven by playwright-core (drive.js says what it checks).
#   run.sh HERE WORK VSIX EXAMPLES SHOTS
# HERE holds the pinned package.json and package-lock.json; the packages go
# to WORK/packages once per lock (code-server builds its native modules at
# install, a minute), and later runs reuse them. Without Chromium, or where
# npm cannot fetch the packages, the test says it is skipped.
set -eu
here=$1 work=$2 vsix=$3 examples=$4 shots=$5

skip() {
  echo "code-server test skipped: $*"
  exit 0
}

[ -e "$vsix" ] || skip "no $vsix (the build skipped the .vsix: see its output)"
chromium=${CHROMIUM:-/usr/bin/chromium}
[ -x "$chromium" ] || skip "no $chromium (Debian's chromium)"
command -v npm >/dev/null || skip "npm not found"

packages=$work/packages
stamp=$packages/installed.lock
if ! cmp -s "$here/package-lock.json" "$stamp"; then
  rm -rf "$packages"
  mkdir -p "$packages"
  cp "$here/package.json" "$here/package-lock.json" "$packages/"
  # Install scripts stay off for npm's own step; code-server's (its VS Code's
  # modules, on the Node 24 installed beside it) runs next, by name.
  (cd "$packages" && npm ci --ignore-scripts --no-audit --no-fund) >"$work/install.log" 2>&1 ||
    skip "npm could not install code-server (no network?); see $work/install.log"
  (cd "$packages/node_modules/code-server" &&
    PATH="$packages/node_modules/.bin:$PATH" \
    npm_config_user_agent="npm node/$("$packages/node_modules/.bin/node" --version) linux x64" \
    sh postinstall.sh) >>"$work/install.log" 2>&1 ||
    skip "code-server's install failed (no network, or no libkrb5-dev to build with?); see $work/install.log"
  cp "$here/package-lock.json" "$stamp"
fi

PATH="$packages/node_modules/.bin:$PATH"
export PATH
exec node "$here/drive.js" "$packages" "$work/session" "$vsix" "$examples" "$shots" "$chromium"
