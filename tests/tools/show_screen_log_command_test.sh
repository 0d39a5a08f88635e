#!/usr/bin/env bash
# show-screen-log as a command: - and no file are standard input, a wrong command line ends
# with code 2 and the usage line before anything is read, and output that cannot be written
# ends with code 1, not with a success.
#   show_screen_log_command_test.sh SHOW SETUP SAMPLE
set -uo pipefail
SHOW=$1 SETUP=$2 SAMPLE=$3

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/a" "$work/c"
cp "$SAMPLE" "$work/a/DISKMILL.COM"
"$SETUP" --machine at --drive "A=$work/a" --drive "C=$work/c" --keys ' <Enter><Enter>YNN<Enter>  ' \
  --screen-log "$work/log" >/dev/null || fail "the scripted run failed"

for form in "" --json --ansi; do
  "$SHOW" $form "$work/log" >"$work/from-file" || fail "$form from the file: code $?"
  "$SHOW" $form - <"$work/log" >"$work/from-dash" || fail "$form from -: code $?"
  "$SHOW" $form <"$work/log" >"$work/from-stdin" || fail "$form from standard input: code $?"
  [ -s "$work/from-file" ] || fail "$form showed nothing"
  cmp -s "$work/from-file" "$work/from-dash" || fail "$form: - is not the same log"
  cmp -s "$work/from-file" "$work/from-stdin" || fail "$form: standard input is not the same log"
done

"$SHOW" --html "$work/page.html" - <"$work/log" || fail "--html from -: code $?"
grep -q '<h1>Screens of standard input</h1>' "$work/page.html" || fail "the page does not name standard input"
[ "$(grep -c '<section class="screen' "$work/page.html")" -eq "$(wc -l <"$work/log")" ] ||
  fail "the page does not hold one screen for each line of the log"

# --html - is the same page on standard output.
"$SHOW" --html - - <"$work/log" >"$work/page-out.html" || fail "--html - : code $?"
cmp -s "$work/page.html" "$work/page-out.html" || fail "--html - is not the page --html PAGE writes"

# A key label in a log is shown, not sent to the terminal, in every form but --json.
sed '1s/"key":" "/"key":"\\u001b]0;owned\\u0007"/' "$work/log" >"$work/hostile"
grep -q 'owned' "$work/hostile" || fail "the hostile log was not made"
for form in "" --ansi; do
  "$SHOW" $form "$work/hostile" >"$work/out" || fail "$form of the hostile log: code $?"
  grep -qF 'the key "\x1b]0;owned\x07"' "$work/out" || grep -qF 'types \x1b]0;owned\x07' "$work/out" ||
    fail "$form does not show the key label"
  if LC_ALL=C grep -q "$(printf '\033]')" "$work/out" || LC_ALL=C grep -q "$(printf '\007')" "$work/out"; then
    fail "$form sent the key label's escapes"
  fi
done

# expect CODE STDERR-PATTERN ARGS...: the command ends with CODE, says PATTERN on standard
# error and writes nothing on standard output.
expect() {
  local code=$1 pattern=$2
  shift 2
  local status=0
  "$SHOW" "$@" <"$work/log" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" -eq "$code" ] || fail "$*: code $status, not $code"
  grep -q -- "$pattern" "$work/err" || fail "$*: standard error lacks '$pattern': $(cat "$work/err")"
  [ ! -s "$work/out" ] || fail "$*: wrote to standard output"
}
expect 2 '^usage: show-screen-log ' --colour "$work/log"
expect 2 '^usage: show-screen-log ' -x
expect 2 '^usage: show-screen-log ' --ansi --json "$work/log"
expect 2 '^usage: show-screen-log ' "$work/log" "$work/log"
expect 2 'cannot open' "$work/no-such.log"
expect 1 "$work/none/page.html: cannot be written" --html "$work/none/page.html" "$work/log"
[ ! -e "$work/none" ] || fail "a failed page made its folder"

if [ -w /dev/full ]; then
  status=0
  "$SHOW" --ansi "$work/log" >/dev/full 2>"$work/err" || status=$?
  [ "$status" -eq 1 ] || fail "a full standard output ended with code $status"
  grep -q 'standard output cannot be written' "$work/err" || fail "a full standard output went unreported"
fi
echo "show-screen-log: command checks passed"
