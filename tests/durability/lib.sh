# Shared by the durability tests (sourced). A test sets SKIP_CODE, sources this file and uses:
#   require CMD...               skip the test unless each command is installed
#   make_world DIR               DIR/A holds the sample image, DIR/C the user's previous copy
#                                and a file of their own, DIR beside them a file no run may touch
#   expected_copy SETUP DIR      the configured copy a default run makes, in DIR/NEW
#   run_setup SETUP DIR ...      a default scripted run on DIR's drives, more options after DIR
#   check_one_copy DIR           fail unless the drives hold one complete copy, old or new, or
#                                both complete under their temporary names, and nothing else
#                                changed

# LeakSanitizer stops the world with ptrace, which it cannot do under strace: a sanitized
# build runs here without it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

require() {
  local command
  for command in "$@"; do
    if ! command -v "$command" >/dev/null 2>&1; then
      echo "$command is not installed: skipping"
      exit "$SKIP_CODE"
    fi
  done
}

# Every proposed answer: a key at the welcome screen, Enter for A: and for C:, Y for the
# machine class, N to explicit drives and to the boot sector, Enter for the root directory,
# a key after "Copied to" and one at the end.
default_keys=' <Enter><Enter>YNN<Enter>  '
previous_copy='the previous configured copy'

make_world() {
  local dir=$1
  rm -rf "$dir"
  mkdir -p "$dir/A" "$dir/C"
  cp "$SAMPLE" "$dir/A/DISKMILL.COM"
  printf '%s' "$previous_copy" >"$dir/C/DISKMILL.COM"
  printf 'notes of the user' >"$dir/C/NOTES.TXT"
  printf 'outside every drive' >"$dir/KEEP.TXT"
}

run_setup() {
  local setup=$1 dir=$2
  shift 2
  "$setup" --machine at --drive "A=$dir/A" --drive "C=$dir/C" --keys "$default_keys" "$@"
}

expected_copy() {
  local setup=$1 dir=$2
  make_world "$dir/world"
  run_setup "$setup" "$dir/world" >/dev/null || fail "the run without faults failed"
  cp "$dir/world/C/DISKMILL.COM" "$dir/NEW"
  rm -rf "$dir/world"
}

same() { cmp -s "$1" "$2"; }
holds() { printf '%s' "$2" | cmp -s "$1" -; }

check_one_copy() {
  local dir=$1 new=$2 what=$3
  holds "$dir/KEEP.TXT" 'outside every drive' || fail "$what: a file outside the drives changed"
  holds "$dir/C/NOTES.TXT" 'notes of the user' || fail "$what: the user's file changed"
  same "$dir/A/DISKMILL.COM" "$SAMPLE" || fail "$what: the source changed"
  local names
  names=$(cd "$dir/C" && ls -A | grep -v '^NOTES.TXT$' | sort | xargs)
  case "$names" in
  DISKMILL.COM)
    holds "$dir/C/DISKMILL.COM" "$previous_copy" || same "$dir/C/DISKMILL.COM" "$new" ||
      fail "$what: DISKMILL.COM is neither the old nor the new copy"
    ;;
  'DISKMILL.$$$ DISKMILL.COM')
    # Killed after the new copy was created, before it took the old one's place.
    holds "$dir/C/DISKMILL.COM" "$previous_copy" || fail "$what: the old copy changed"
    ;;
  'DISKMILL.COM DISKMILL.OLD')
    # Killed after the new copy took its place, before the old one was deleted.
    same "$dir/C/DISKMILL.COM" "$new" && holds "$dir/C/DISKMILL.OLD" "$previous_copy" ||
      fail "$what: DISKMILL.COM and DISKMILL.OLD are not the new and the old copy"
    ;;
  'DISKMILL.$$$ DISKMILL.OLD')
    same "$dir/C/DISKMILL.\$\$\$" "$new" && holds "$dir/C/DISKMILL.OLD" "$previous_copy" ||
      fail "$what: between the renames, the copies under their temporary names are not complete"
    ;;
  *)
    fail "$what: C: holds $names"
    ;;
  esac
}
