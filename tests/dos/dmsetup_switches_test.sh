#!/usr/bin/env bash
# DMSETUP's command line under DOS: what it refuses ends the run with code 2 before the
# program starts (no screen log, no file written); a good script runs.
#   dmsetup_switches_test.sh DMSETUP.COM SAMPLE SKIP_CODE
dmsetup=$1 sample=$2 SKIP_CODE=$3
set -euo pipefail
source "$(dirname "$0")/dosbox_harness.sh"
require_dosbox

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/A" "$work/C"
cp "$sample" "$work/A/DISKMILL.COM"
cp "$dmsetup" "$work/C/DMSETUP.COM"
printf 'ab<Foo>' >"$work/C/BAD.TXT"
printf '<Esc>' >"$work/C/ESC.TXT"

# name, switches, expected exit code
cases=(
  "unknown_switch|/X|2"
  "log_without_keys|/L:S1.LOG|2"
  "missing_script|/K:NONE.TXT /L:S2.LOG|2"
  "script_that_does_not_parse|/K:BAD.TXT /L:S3.LOG|2"
  "switch_twice|/K:ESC.TXT /K:ESC.TXT|2"
  "escape_at_the_welcome|/K:ESC.TXT /L:S4.LOG|0"
)
batch='@ECHO OFF\r\n'
for i in "${!cases[@]}"; do
  IFS='|' read -r _ switches _ <<<"${cases[i]}"
  batch+="DMSETUP $switches\r\n"
  for code in 3 2 1; do batch+="IF ERRORLEVEL $code GOTO r${i}_$code\r\n"; done
  batch+="ECHO 0 > RC$i.TXT\r\nGOTO n$i\r\n"
  for code in 3 2 1; do batch+=":r${i}_$code\r\nECHO $code > RC$i.TXT\r\nGOTO n$i\r\n"; done
  batch+=":n$i\r\n"
done
printf "$batch" >"$work/C/RUN.BAT"

conf=$work/home
mkdir "$conf"
printf '%s\n' '[sdl]' '[autoexec]' "mount a \"$work/A\" -t floppy" "mount c \"$work/C\"" 'c:' \
  'call RUN.BAT' 'exit' >"$conf/dosbox.conf"
status=0
HOME=$conf SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 \
  dosbox -conf "$conf/dosbox.conf" >"$work/dosbox.log" 2>&1 || status=$?
((status != 124)) || fail "DOSBox did not finish within 60 seconds"

for i in "${!cases[@]}"; do
  IFS='|' read -r name switches expected <<<"${cases[i]}"
  [ -f "$work/C/RC$i.TXT" ] || fail "$name: no exit code"
  code=$(tr -d '\r\n ' <"$work/C/RC$i.TXT")
  [ "$code" = "$expected" ] || fail "$name ($switches): exit code $code, expected $expected"
done
for log in S1.LOG S2.LOG S3.LOG; do
  [ ! -e "$work/C/$log" ] || fail "a refused command line wrote the screen log $log"
done
[ -s "$work/C/S4.LOG" ] || fail "the good script wrote no screen log"
[ ! -e "$work/C/DISKMILL.COM" ] || fail "a run wrote DISKMILL.COM"
echo "PASS"
