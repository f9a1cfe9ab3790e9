#!/bin/sh
# The checks of the packed VS Code extension, one a case:
#   vscode-test.sh CASE ARGS...
# Each case prints what it compared when it fails.
set -eu

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# A build without npm's packages packs no .vsix (it says so): nothing to test.
skip_without() {
  [ -e "$1" ] && return
  echo "VS Code extension tests skipped: no $1 (the build skipped the .vsix; see its output)"
  exit 0
}

# unpack WORK VSIX: the package as VS Code unpacks it, in WORK/extension.
unpack() {
  rm -rf "$1"
  skip_without "$2"
  mkdir -p "$1"
  out=$(unzip -q "$2" -d "$1" 2>&1) || fail "unzip $2: $out"
}

# vsix_contents VSIX EXPECTED: exactly these entries, and the server is
# executable, since VS Code keeps the modes of the package.
vsix_contents() {
  skip_without "$1"
  listing=$(unzip -Z1 "$1") || fail "unzip -Z1 $1"
  actual=$(printf '%s\n' "$listing" | sort)
  expected=$(sort "$2")
  [ "$actual" = "$expected" ] || fail "the package holds:
$actual
the list $2 holds:
$expected"
  if printf '%s\n' "$listing" | grep -qx 'extension/bin/scencheck-all'; then
    mode=$(unzip -Z "$1" extension/bin/scencheck-all) || fail "unzip -Z $1"
    case $mode in
      -rwx*) ;;
      *) fail "extension/bin/scencheck-all is not executable: $mode" ;;
    esac
  fi
}

# activate WORK NODE TEST TARGET: the unpacked client loads under node.
activate() {
  skip_without "$1/extension"
  case $4 in
    win32-*) platform=win32 ;;
    *) platform=linux ;;
  esac
  "$2" "$3" "$1/extension" "$platform"
}

"$@"
