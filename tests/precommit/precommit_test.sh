#!/usr/bin/env bash
# The pre-commit hook of .pre-commit-hooks.yaml, installed in a fresh git
# repository with Debian's pre-commit: a commit with a faulty script fails,
# scencheck-all --fix mends it, the commit then passes, and no report is
# left anywhere. Nothing of the user's: HOME, git's config and pre-commit's
# cache are in a temporary folder, and no network is used.
# Usage: precommit_test.sh SOURCE_DIR FOLDER_OF_SCENCHECK_ALL
set -euo pipefail
source_dir=$1
export PATH="$2:$PATH"

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME="$tmp/home" GIT_CONFIG_NOSYSTEM=1 PRE_COMMIT_HOME="$tmp/cache" XDG_CACHE_HOME="$tmp/cache"
unset GIT_DIR GIT_WORK_TREE GIT_INDEX_FILE
mkdir "$HOME"
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
committer() { git -c user.name=test -c user.email=test@example.com "$@"; }

# The hook's repository: this tree's hook file at a commit, cloned by
# pre-commit from its path.
hooks="$tmp/hooks"
git init -q "$hooks"
cp "$source_dir/.pre-commit-hooks.yaml" "$hooks/"
git -C "$hooks" add .pre-commit-hooks.yaml
committer -C "$hooks" commit -qm hooks
rev=$(git -C "$hooks" rev-parse HEAD)

game="$tmp/game"
git init -q "$game"
cd "$game"
cat >.pre-commit-config.yaml <<CONFIG
repos:
  - repo: $hooks
    rev: $rev
    hooks:
      - id: scencheck
CONFIG
pre-commit install >/dev/null
mkdir -p 第1章 sys
# Shift-JIS: a full-width command mark (0x81 0x94), a blank line before a
# command; a text that is no script is left alone.
printf '\201\224bg 01\r\n' >第1章/開始.txt
printf '\r\n#bg\r\n' >sys/ev.ks
printf 'not a script\n\n#x\n' >notes.md
git add -A
if committer commit -qm scripts >"$tmp/first.log" 2>&1; then
  cat "$tmp/first.log"
  fail "the commit of faulty scripts passed"
fi
grep -F '第1章/開始.txt:1:1: error:' "$tmp/first.log" >/dev/null || { cat "$tmp/first.log"; fail "no finding for 第1章/開始.txt"; }
grep -F 'sys/ev.ks:2:1: error:' "$tmp/first.log" >/dev/null || { cat "$tmp/first.log"; fail "no finding for sys/ev.ks"; }

scencheck-all --no-reports --fix 第1章/開始.txt sys/ev.ks >"$tmp/fix.log" || { cat "$tmp/fix.log"; fail "the mend left findings"; }
git add -A
committer commit -qm scripts >"$tmp/second.log" 2>&1 || { cat "$tmp/second.log"; fail "the commit of mended scripts failed"; }
[ "$(git rev-list --count HEAD)" = 1 ] || fail "no commit made"
[ "$(cat 第1章/開始.txt)" = "$(printf '#bg 01\r')" ] || fail "the mend is not as expected"

reports=$(find "$tmp" -name '*_check.txt')
[ -z "$reports" ] || fail "reports were left: $reports"
echo "pre-commit hook: the faulty commit failed, the mended one passed, no report left"
