#!/usr/bin/env bash
# Kills show-screen-log --html at every call of each file system call it makes, one point per
# run (strace fault injection), over an old page, and checks what is left: the old page or
# the new one, complete, and at most one temporary file beside it; nothing else changed.
#   page_kill_sweep_test.sh SHOW SETUP SAMPLE SKIP_CODE
set -uo pipefail
SHOW=$1 SETUP=$2 SAMPLE=$3 SKIP_CODE=$4
# LeakSanitizer stops the world with ptrace, which it cannot do under strace: a sanitized
# build runs here without it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
command -v strace >/dev/null || { echo "strace is not installed: skipping"; exit "$SKIP_CODE"; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/a" "$work/c"
cp "$SAMPLE" "$work/a/DISKMILL.COM"
"$SETUP" --machine at --drive "A=$work/a" --drive "C=$work/c" --keys ' <Enter><Enter>YNN<Enter>  ' \
  --screen-log "$work/log" >/dev/null || fail "the scripted run failed"
mkdir "$work/expected"
(cd "$work/expected" && "$SHOW" --html page.html ../log) || fail "the page without faults failed"
printf 'the old page' >"$work/old"

calls=(openat write fsync close rename renameat renameat2 fchmod unlink unlinkat)
points=0
rename_kills=0
for call in "${calls[@]}"; do
  for ((n = 1; ; n++)); do
    rm -rf "$work/out"
    mkdir "$work/out"
    cp "$work/old" "$work/out/page.html"
    printf 'the user' >"$work/out/NOTES.TXT"
    status=0
    # The page is written with the same name in another folder, so its heading reads the same.
    { (cd "$work/out" && strace -f -qq -o /dev/null -e trace="$call" \
        -e inject="$call":signal=KILL:when="$n" "$SHOW" --html page.html ../log); } 2>/dev/null || status=$?
    if [ "$status" -ne 137 ]; then
      [ "$status" -eq 0 ] || fail "$call #$n: ended with $status without being killed"
      cmp -s "$work/out/page.html" "$work/expected/page.html" || fail "$call #$n: the finished run left no new page"
      break
    fi
    cmp -s "$work/out/page.html" "$work/old" || cmp -s "$work/out/page.html" "$work/expected/page.html" ||
      fail "killed at $call #$n: the page is neither the old one nor the new one"
    [ "$(cat "$work/out/NOTES.TXT")" = 'the user' ] || fail "killed at $call #$n: another file changed"
    others=$(cd "$work/out" && find . -mindepth 1 ! -name page.html ! -name NOTES.TXT | wc -l)
    temps=$(cd "$work/out" && find . -mindepth 1 -name '.page.html.??????' | wc -l)
    [ "$others" -eq "$temps" ] && [ "$temps" -le 1 ] || fail "killed at $call #$n: left $(ls -A "$work/out")"
    points=$((points + 1))
    [[ "$call" == rename* ]] && rename_kills=$((rename_kills + 1))
  done
done
echo "checked $points kill points"
[ "$rename_kills" -ge 1 ] || fail "no run was killed at the rename of the page"
