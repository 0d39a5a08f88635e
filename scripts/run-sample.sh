#!/usr/bin/env bash
# Sets up what the program needs, builds the two commands, and runs diskmill-setup on the
# sample machine (samples/sample-machine.toml). In a terminal the run is interactive; otherwise a key script
# takes every proposed answer and the screens of the run are printed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --program
build_dir=${BUILD_DIR:-build}
machine=samples/sample-machine.toml

if [ -t 0 ] && [ -t 1 ] && [ -z "${DISKMILL_SCRIPTED:-}" ]; then
  exec "$build_dir/diskmill-setup" --machine "$machine"
fi

# samples/every-proposal.keys takes the proposed answer at each question, and checks with
# <Expect> that each question is the one it answers: welcome: any key; source and
# destination: Enter (A: and C:); machine class: Y; explicit drive configuration: N; boot
# sector: N; directory: Enter (the root); then a key after the copy is reported and one at
# the completion screen. diskmill-setup's last line on standard error says what it wrote.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
"$build_dir/diskmill-setup" --machine "$machine" --keys-file samples/every-proposal.keys \
  --screen-log "$log" || status=$?
"$build_dir/show-screen-log" "$log"
echo "diskmill-setup ended with exit code $status"
exit "$status"
