#!/usr/bin/env bash
# CPU time an interactive run uses while the program waits for a key at the welcome screen:
# diskmill-setup runs in an 80 x 25 tmux pane on a private server, and its user and system
# time (from /proc/<pid>/stat) over ten seconds of waiting are printed as a share of one core.
#
#   bench/idle_cpu.sh            # build/ by default; BUILD_DIR=... SECONDS_IDLE=... to change
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build}
idle=${SECONDS_IDLE:-10}
setup=$(realpath "$build_dir/diskmill-setup")
if [ ! -x "$setup" ]; then
  echo "bench: $build_dir/diskmill-setup is not built (scripts/setup.sh builds it)" >&2
  exit 1
fi
command -v tmux >/dev/null || { echo "bench: tmux is not installed" >&2; exit 1; }

work=$(mktemp -d)
socket="$work/tmux.socket"
trap 'tmux -S "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cp samples/DISKMILL.COM "$work/"

tmux -f /dev/null -S "$socket" new-session -d -x 80 -y 25 -c "$work" \
  env TERM=xterm-256color LANG=C.UTF-8 "$setup"
pid=$(tmux -S "$socket" display-message -p '#{pane_pid}')

# The splash comes first; wait (at most a minute) for the welcome screen's last line.
for _ in $(seq 600); do
  tmux -S "$socket" capture-pane -p | grep -q 'Press any key to continue' && break
  sleep 0.1
done
tmux -S "$socket" capture-pane -p | grep -q 'Press any key to continue' ||
  { echo "bench: the welcome screen did not appear" >&2; exit 1; }

# Fields 14 and 15 of /proc/<pid>/stat (after the command name in parentheses): user and
# system time in clock ticks.
cpu_ticks() { sed 's/^.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }'; }
hz=$(getconf CLK_TCK)

before=$(cpu_ticks)
start=$(date +%s.%N)
sleep "$idle"
after=$(cpu_ticks)
end=$(date +%s.%N)

awk -v used="$((after - before))" -v hz="$hz" -v start="$start" -v end="$end" 'BEGIN {
  seconds = end - start
  printf "idle at the welcome screen: %.2f s of CPU in %.1f s, %.2f %% of one core\n",
         used / hz, seconds, 100 * used / hz / seconds
}'
