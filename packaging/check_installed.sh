#!/usr/bin/env bash
# Checks an installed diskmill-setup under PREFIX (/usr for the package, a scratch folder for
# `cmake --install --prefix`): every file is where it belongs, the commands carry no debug
# information, and a scripted run of the sample machine from a copy of samples/ writes the
# configured copy and its screens can be shown.
#   packaging/check_installed.sh PREFIX [VERSION]
set -euo pipefail
prefix=$1
version=${2:-}
source_dir=$(cd "$(dirname "$0")/.." && pwd)

fail() { echo "check_installed: $*" >&2; exit 1; }

for file in bin/diskmill-setup bin/show-screen-log share/man/man1/diskmill-setup.1.gz \
            share/bash-completion/completions/diskmill-setup; do
  [ -f "$prefix/$file" ] || fail "$prefix/$file is not installed"
done
for command in diskmill-setup show-screen-log; do
  if readelf -S "$prefix/bin/$command" | grep -q '\.debug_'; then
    fail "$prefix/bin/$command carries debug information"
  fi
done
gzip -t "$prefix/share/man/man1/diskmill-setup.1.gz" || fail "the manual page is not a gzip file"

reported=$("$prefix/bin/diskmill-setup" --version) || fail "--version failed"
[ -z "$version" ] || [ "$reported" = "diskmill-setup $version" ] ||
  fail "--version says \"$reported\", not \"diskmill-setup $version\""

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source_dir/samples/DISKMILL.COM" "$source_dir/samples/sample-machine.toml" "$work/"
mkdir "$work/hard-disk"
# Every proposed answer: a key at the welcome screen, Enter for A:, Enter for C:, Y, N, N,
# Enter for the root, a key after "Copied to", a key at the end.
status=0
(cd "$work" && "$prefix/bin/diskmill-setup" --machine sample-machine.toml \
   --keys ' <Enter><Enter>YNN<Enter>  ' --screen-log run.log) || status=$?
[ "$status" -eq 0 ] || fail "the scripted run ended with exit code $status"
[ -s "$work/hard-disk/DISKMILL.COM" ] || fail "the scripted run wrote no hard-disk/DISKMILL.COM"
cmp -s "$work/DISKMILL.COM" "$work/hard-disk/DISKMILL.COM" &&
  fail "the copy in hard-disk/ was not configured"
"$prefix/bin/show-screen-log" "$work/run.log" | grep -q 'Copied to' ||
  fail "show-screen-log does not show the screen that reports the copy"
echo "check_installed: $prefix holds a working diskmill-setup ($reported)"
