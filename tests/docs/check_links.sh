#!/bin/sh
# check_links.sh SRC: every relative link of the README, CONTRIBUTING.md,
# docs/*.md and bench/README.md leads to a file or folder of SRC. Links to
# the web and to a heading of the same file are left to their readers.
set -eu
cd "$1"
status=0
for doc in README.md CONTRIBUTING.md docs/*.md bench/README.md; do
  [ -f "$doc" ] || { echo "FAIL: $doc is missing" >&2; status=1; continue; }
  dir=$(dirname "$doc")
  # "](target)" or "](target#heading)"; one target a line.
  for target in $(grep -oE '\]\([^)]+\)' "$doc" | sed -E 's/^\]\(//; s/\)$//; s/#.*//'); do
    case $target in
      '' | http://* | https://* | mailto:*) continue ;;
    esac
    if [ ! -e "$dir/$target" ]; then
      echo "FAIL: $doc links to $target, which does not exist" >&2
      status=1
    fi
  done
done
exit $status
