#!/usr/bin/env bash
# The pre-commit hooks of .pre-commit-hooks.yaml, installed in fresh git
# repositories with Debian's pre-commit: a commit with a faulty script fails,
# scencheck-all --fix mends it, the commit then passes; names in any case and
# names that read as options are checked, scencheck-fix mends them, and no
# report is left anywhere. Nothing of the user's: HOME, git's config and pre-commit's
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

# A game's repository at DIR whose config runs the hooks IDS... in order;
# the shell is left in it.
game_repo() {
  local dir=$1 id
  shift
  git init -q "$dir"
  cd "$dir"
  printf 'repos:\n  - repo: %s\n    rev: %s\n    hooks:\n' "$hooks" "$rev" >.pre-commit-config.yaml
  for id in "$@"; do
    printf '      - id: %s\n' "$id" >>.pre-commit-config.yaml
  done
  pre-commit install >/dev/null
}

game_repo "$tmp/game" scencheck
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

# Names as Windows tools write them, and names that read as options or
# @FILEs: each is a script the hook checks, and scencheck-fix mends. Only
# PATH:LINE: is looked for, the part every line form of a finding begins with.
game_repo "$tmp/edges" scencheck-fix scencheck
printf '\r\n#bg\r\n' >EV01.TXT
printf '\201\224bg\r\n' >x.Ks
printf 'text\r\n\r\n#bg\r\n' >-d.txt
printf '\201\224bg\r\n' >@l.txt
printf '\201\224bg\r\n' >EV01_CHECK.TXT
git add -A
SKIP=scencheck-fix committer commit -qm edges >"$tmp/edges.log" 2>&1 && { cat "$tmp/edges.log"; fail "the commit of faulty edge names passed"; }
for name in EV01.TXT:2: x.Ks:1: -d.txt:3: @l.txt:1:; do
  grep -F -e "$name" "$tmp/edges.log" >/dev/null || { cat "$tmp/edges.log"; fail "no finding for $name"; }
done
if grep -F -e EV01_CHECK "$tmp/edges.log" >/dev/null; then
  cat "$tmp/edges.log"
  fail "a report's name was checked"
fi

committer commit -qm edges >"$tmp/fix-hook.log" 2>&1 && { cat "$tmp/fix-hook.log"; fail "the commit that scencheck-fix mended passed"; }
grep -F 'files were modified by this hook' "$tmp/fix-hook.log" >/dev/null || { cat "$tmp/fix-hook.log"; fail "scencheck-fix did not mend"; }
git add -A
committer commit -qm edges >"$tmp/fixed.log" 2>&1 || { cat "$tmp/fixed.log"; fail "the commit of the mended edge names failed"; }
[ "$(git ls-files | wc -l)" = 6 ] || fail "not every edge name was committed: $(git ls-files)"
[ "$(cat -- -d.txt)" = "$(printf 'text\r\n#bg\r')" ] || fail "-d.txt is not mended as expected"
[ "$(cat EV01_CHECK.TXT)" = "$(printf '\201\224bg\r')" ] || fail "scencheck-fix mended a report"

reports=$(find "$tmp" -name '*_check.txt')
[ -z "$reports" ] || fail "reports were left: $reports"
echo "pre-commit hooks: faulty commits failed, any case and -d.txt checked, scencheck-fix mended, no report left"
