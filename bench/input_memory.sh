#!/usr/bin/env bash
# Peak memory (maximum resident set, from wait4's rusage) of diskmill-setup reading its
# largest inputs: key scripts and machine files of 1 MiB, the most either may hold, against a
# run with no input file at all; and of refusing what it must not read (/dev/zero, a 2 GiB
# sparse file). Each run ends at once (Esc at the welcome screen, or a refusal), so the
# figures are those of reading and parsing. Reported, not checked.
#
#   bench/input_memory.sh            # build/ by default; BUILD_DIR=... to change
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build}
setup=$(realpath "$build_dir/diskmill-setup")
if [ ! -x "$setup" ]; then
  echo "bench: $build_dir/diskmill-setup is not built (scripts/setup.sh builds it)" >&2
  exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Runs a command and prints its peak resident set in KiB, then its exit code.
cat >peak_rss.cpp <<'CPP'
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
int main(int, char** argv)
{
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[1], argv + 1);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    std::printf("%ld %d\n", usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}
CPP
g++ -O2 -o peak_rss peak_rss.cpp

mib=1048576
# Exactly 1 MiB each. The key scripts start with Esc, which ends the run at the welcome screen.
awk -v n=$((mib - 5)) 'BEGIN { printf "<Esc>"; for (i = 0; i < n; i++) printf "a" }' >keys_chars
awk -v n=$(((mib - 5) / 7)) -v r=$(((mib - 5) % 7)) 'BEGIN { printf "<Esc>";
  for (i = 0; i < n; i++) printf "<Enter>"; for (i = 0; i < r; i++) printf "\n" }' >keys_named
awk -v n=$((mib - 19)) 'BEGIN { printf "model_byte = 0xFE\n"; for (i = 0; i < n; i++) printf "#";
  printf "\n" }' >comments.toml
# The densest tree the TOML parser builds from 1 MiB: an array of single-digit integers.
awk -v n=$(((mib - 8) / 2)) 'BEGIN { printf "x = [1"; for (i = 0; i < n; i++) printf ",1";
  printf "]\n" }' >integers.toml
# A table header a line, each its own table.
awk -v size="$mib" 'BEGIN { for (i = 1; total + length(line = "[t" i "]\n") <= size; i++) {
  printf "%s", line; total += length(line) } for (; total < size; total++) printf "\n" }' >tables.toml
for file in keys_chars keys_named comments.toml integers.toml tables.toml; do
  [ "$(stat -c %s "$file")" -eq "$mib" ] || { echo "bench: $file is not $mib bytes" >&2; exit 1; }
done
truncate -s 2G sparse

measure() {
  local label=$1
  shift
  read -r kib code < <(./peak_rss "$setup" "$@" 2>/dev/null)
  printf '%-44s %8.1f MiB  %+8.1f MiB  exit %s\n' "$label" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" \
    "$(awk -v k="$kib" -v b="${base:-$kib}" 'BEGIN { print (k - b) / 1024 }')" "$code"
}

printf '%-44s %12s  %12s\n' "input" "peak RSS" "over no input"
base=""
read -r base _ < <(./peak_rss "$setup" --keys '<Esc>')
measure "no input file (--keys '<Esc>')" --keys '<Esc>'
measure "key script, 1 MiB, a key a byte" --keys-file keys_chars
measure "key script, 1 MiB of <Enter>" --keys-file keys_named
measure "machine file, 1 MiB, mostly a comment" --machine comments.toml --keys '<Esc>'
measure "machine file, 1 MiB, one array of integers" --machine integers.toml --keys '<Esc>'
measure "machine file, 1 MiB of table headers" --machine tables.toml --keys '<Esc>'
measure "refused: --keys-file /dev/zero" --keys-file /dev/zero
measure "refused: --machine /dev/zero" --machine /dev/zero --keys '<Esc>'
measure "refused: --keys-file of a 2 GiB sparse file" --keys-file sparse
measure "refused: --machine of a 2 GiB sparse file" --machine sparse --keys '<Esc>'
echo "(each file of exactly $mib bytes; the machine files of integers and tables are refused"
echo " after parsing, for keys no machine has)"
