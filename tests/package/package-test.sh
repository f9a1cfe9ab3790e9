#!/bin/sh
# The checks of the manual pages and of the release packages, one a case:
#   package-test.sh CASE ARGS...
# Each case prints what it compared when it fails.
set -eu

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# mandoc_lint PAGE: Debian's mandoc has nothing to say, down to warnings.
mandoc_lint() {
  out=$(mandoc -T lint -W warning "$1" 2>&1) || fail "mandoc: $out"
  [ -z "$out" ] || fail "mandoc: $out"
}

# The options of --help's option lines: "  -j, --jobs N   text" gives -j, --jobs.
help_options() {
  "$1" --help | grep -E '^ +-' | sed -E 's/^ +//; s/  .*//' |
    grep -oE -- '(^|[ ,])--?[a-z0-9][a-z-]*' | sed -E 's/^[ ,]*//' | sort -u
}

# The options of the page's option list: ".It Fl j Ar N , Fl \-jobs Ar N".
page_options() {
  grep -E '^\.It Fl ' "$1" | grep -oE 'Fl (\\-)?[a-z0-9]([a-z-]|\\-)*' |
    sed -E 's/^Fl /-/; s/\\-/-/g' | sort -u
}

# The options of a Markdown guide's option table: "| `-j N`, `--jobs N` | ...".
guide_options() {
  grep -E '^\| `-' "$1" | sed -E 's/^\| ([^|]*)\|.*/\1/' |
    grep -oE -- '`--?[a-z0-9][a-z-]*' | tr -d '`' | sort -u
}

# help_options_in_page EXE PAGE [GUIDE...]: the same options, no more, no
# fewer, in the page and in each guide's option table.
help_options_in_page() {
  help=$(help_options "$1")
  page=$(page_options "$2")
  [ -n "$help" ] || fail "no option found in $1 --help"
  [ "$help" = "$page" ] || fail "--help lists:
$help
the page lists:
$page"
  shift 2
  for guide in "$@"; do
    listed=$(guide_options "$guide")
    [ "$help" = "$listed" ] || fail "--help lists:
$help
$guide lists:
$listed"
  done
}

# pack WORK BUILD CPACK: the .deb and the tar.gz from BUILD, as a release
# makes them, under the tightest umask, which the packages must not show.
pack() {
  umask 077
  rm -rf "$1"
  mkdir -p "$1"
  (cd "$2" && "$3" -G 'TGZ;DEB' -B "$1/out") >"$1/cpack.log" 2>&1 ||
    fail "cpack: $(cat "$1/cpack.log")"
  deb=$(ls "$1"/out/*.deb) && tgz=$(ls "$1"/out/*.tar.gz) || fail "cpack made no .deb or tar.gz"
  mkdir "$1/deb" "$1/tgz"
  dpkg-deb -x "$deb" "$1/deb"
  tar -xzf "$tgz" -C "$1/tgz"
}

# MODE OWNER PATH of each entry of a listing in tar's long form, sorted;
# sed drops the tar.gz's top folder, whose name holds the version.
listing() {
  awk '{ print $1, $2, $6 }' | sed -E 's| scencheck-[^/]+-Linux/| ./|' | sort
}

compare_listing() {
  expected=$(sort "$2")
  [ "$1" = "$expected" ] || fail "the package holds:
$1
expected:
$expected"
}

# deb_contents WORK EXPECTED: dpkg-deb -c shows exactly these files and modes.
deb_contents() {
  compare_listing "$(dpkg-deb -c "$1"/out/*.deb | listing)" "$2"
}

tgz_contents() {
  compare_listing "$(tar -tvzf "$1"/out/*.tar.gz | listing)" "$2"
}

# Each page and the changelog as gzip -9n writes them: no name, no time, the
# best compression flag, from Unix; and unpacked, the source's bytes.
check_gzip() {
  header=$(od -An -tx1 -N10 "$1" | tr -d ' \n')
  [ "$header" = 1f8b0800000000000203 ] || fail "$1: gzip header $header, not that of gzip -9n"
  gzip -dc "$1" | cmp -s - "$2" || fail "$1 does not unpack to $2"
}

field() {
  dpkg-deb -f "$deb" "$1"
}

expect_field() {
  [ "$(field "$1")" = "$2" ] || fail "$1: '$(field "$1")', expected '$2'"
}

# deb_fields_and_documents WORK SOURCE VERSION MAINTAINER: the control
# fields, the compressed pages, the changelog and the copyright file.
deb_fields_and_documents() {
  deb=$(ls "$1"/out/*.deb)
  root=$1/deb
  doc=$root/usr/share/doc/scencheck
  expect_field Package scencheck
  expect_field Version "$3"
  expect_field Architecture "$(dpkg --print-architecture)"
  expect_field Section text
  expect_field Maintainer "$4"
  field Depends | grep -qE '(^|, )libc6 \(>= [0-9.]+\)' || fail "Depends: '$(field Depends)' lacks libc6"
  field Description | sed -n 1p | grep -q 'Shift-JIS' || fail "no one-line description"
  [ "$(field Description | wc -l)" -gt 3 ] || fail "no longer description"

  for page in scencheck scencheck-all; do
    check_gzip "$root/usr/share/man/man1/$page.1.gz" "$2/man/$page.1"
  done
  gzip -dc "$doc/changelog.gz" >"$1/changelog"
  check_gzip "$doc/changelog.gz" "$1/changelog"
  top=$(sed -n 1p "$1/changelog")
  [ "$top" = "scencheck ($3) unstable; urgency=medium" ] ||
    fail "the changelog's last entry is '$top', not version $3"

  [ "$(sed -n 1p "$doc/copyright")" = \
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    fail "copyright is not in the machine-readable form"
  holder=$(sed -n 's/^Copyright (c) //p' "$2/LICENSE")
  grep -qx "Copyright: $holder" "$doc/copyright" || fail "copyright does not name '$holder'"
  sed '1,/^License: Expat$/d; s/^ //; s/^\.$//' "$doc/copyright" >"$1/licence"
  sed '1,/^Copyright (c) /d' "$2/LICENSE" | sed '1d' | cmp -s - "$1/licence" ||
    fail "copyright's licence text differs from LICENSE"
}

# lintian WORK: no error and no warning on the .deb; the notes are shown.
lintian() {
  out=$(command lintian --info --display-info "$1"/out/*.deb 2>"$1/lintian.err") || true
  echo "$out"
  if grep -v 'running with root privileges' "$1/lintian.err" | grep . >&2; then
    fail "lintian failed"
  fi
  if echo "$out" | grep -E '^[EW]: ' >/dev/null; then
    fail "lintian reports errors or warnings"
  fi
}

case=$1
shift
"$case" "$@"
