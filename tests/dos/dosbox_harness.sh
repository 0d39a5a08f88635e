# Shared by the DOS tests (sourced): runs a DISKMILL.COM in DOSBox and works out, from the
# bytes of the file itself, the lines the sample image must print.
#
# A test script sets SKIP_CODE (what ctest takes as a skip), sources this file, and calls:
#   require_dosbox                  skip the test when DOSBox is not installed
#   run_in_dosbox DIR               run DIR/DISKMILL.COM in DOSBox; leaves DIR/OUT.TXT, DIR/RC.TXT
#   expected_report FILE            the lines the sample must print for FILE's bytes
#   check_dos_run DIR EXPECTED      fail unless the run printed EXPECTED and ended with code 0
#   marker_offset FILE MARKER       where MARKER (a grep -P pattern) and its NUL first stand
#   bytes_at FILE OFFSET COUNT      those bytes as decimal numbers

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

require_dosbox() {
  if ! command -v dosbox >/dev/null 2>&1; then
    echo "dosbox is not installed: skipping"
    exit "$SKIP_CODE"
  fi
}

# The position of the first occurrence of a marker text and its NUL in a file.
marker_offset() {
  local file=$1 marker=$2 hit
  hit=$(LC_ALL=C grep -obUaP "$marker\\x00" "$file" | head -n 1 | cut -d: -f1) || true
  [ -n "$hit" ] || fail "$file holds no marker $marker"
  echo "$hit"
}

# COUNT bytes of FILE from OFFSET, as unsigned decimal numbers separated by blanks.
bytes_at() {
  od -An -v -tu1 -j "$2" -N "$3" "$1" | xargs
}

expected_report() {
  local file=$1 config boot
  config=$(marker_offset "$file" 'DISK\$INSTALL')
  boot=$(marker_offset "$file" 'BOOT\$SECTOR')
  local -a block
  read -r -a block <<<"$(bytes_at "$file" $((config + 13)) 65)"
  ((${#block[@]} == 65)) || fail "$file ends inside its configuration block"

  echo "Diskmill sample image (not a formatter)"
  local class_name
  case ${block[0]} in
    0) class_name="XT class" ;;
    1) class_name="AT class" ;;
    255) class_name="high density" ;;
    *) class_name="unknown" ;;
  esac
  printf 'Machine class: %02X (%s)\n' "${block[0]}" "$class_name"

  local -a table=("${block[@]:1}")
  local all_empty=1 filled=0 i
  for i in "${table[@]}"; do ((i == 255)) || all_empty=0; done
  if ((all_empty)); then
    echo "Drives: found at run time (no explicit configuration)"
  else
    local -a type_names=("Unknown type" '360K 5.25"' '1.2M 5.25"' '720K 3.5"' '1.44M 3.5"' '8"')
    local n letter unit port type step flags type_text flags_text
    for n in 0 1 2 3 4 5 6 7; do
      letter=${table[n * 8]}
      ((letter != 255)) || continue
      filled=$((filled + 1))
      unit=${table[n * 8 + 1]}
      port=$((table[n * 8 + 2] + 256 * table[n * 8 + 3]))
      type=${table[n * 8 + 4]}
      step=${table[n * 8 + 5]}
      flags=${table[n * 8 + 6]}
      if ((type < 6)); then type_text=${type_names[type]}; else type_text=$(printf 'type %02X' "$type"); fi
      case $flags in
        0) flags_text="--" ;;
        64) flags_text="CC" ;;
        *) flags_text=$(printf '%02X' "$flags") ;;
      esac
      printf -v letter '\\x%02x' "$letter"
      printf -v letter "$letter"
      printf 'Drive %d: %s: unit %d, port %03X, %s, step %d ms, flags %s\n' \
        $((n + 1)) "$letter" "$unit" "$port" "$type_text" $((step * 2)) "$flags_text"
    done
    ((filled)) || echo "Drives: none configured"
  fi

  printf 'Boot sector OEM name: %s\n' \
    "$(dd if="$file" bs=1 skip=$((boot + 12 + 3)) count=8 status=none | LC_ALL=C tr -c ' -~' '.')"
}

# Runs DIR/DISKMILL.COM headless in DOSBox with DIR as drive C:. A batch file redirects the
# program's output to OUT.TXT and turns its exit code into the text of RC.TXT: DOSBox itself
# always ends with status 0, and its shell has no %ERRORLEVEL%.
run_in_dosbox() {
  local dir
  dir=$(cd "$1" && pwd)
  rm -f "$dir/OUT.TXT" "$dir/RC.TXT"
  printf '%s\r\n' \
    '@ECHO OFF' \
    'DISKMILL > OUT.TXT' \
    'IF ERRORLEVEL 2 GOTO high' \
    'IF ERRORLEVEL 1 GOTO one' \
    'ECHO 0 > RC.TXT' \
    'GOTO done' \
    ':one' \
    'ECHO 1 > RC.TXT' \
    'GOTO done' \
    ':high' \
    'ECHO 2 or more > RC.TXT' \
    ':done' >"$dir/RUN.BAT"
  local conf
  conf=$(mktemp -d)
  printf '%s\n' '[sdl]' '[autoexec]' "mount c \"$dir\"" 'c:' 'call RUN.BAT' 'exit' >"$conf/dosbox.conf"
  local status=0
  HOME=$conf SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout 60 dosbox -conf "$conf/dosbox.conf" >"$conf/dosbox.log" 2>&1 || status=$?
  if ((status == 124)); then
    cat "$conf/dosbox.log" >&2
    rm -rf "$conf"
    fail "DOSBox did not finish within 60 seconds"
  fi
  rm -rf "$conf"
}

check_dos_run() {
  local dir=$1 expected=$2
  [ -f "$dir/RC.TXT" ] || fail "the batch file wrote no exit code"
  local code
  code=$(tr -d '\r\n' <"$dir/RC.TXT" | sed 's/ *$//')
  [ "$code" = 0 ] || fail "DISKMILL ended with exit code '$code'"
  [ -f "$dir/OUT.TXT" ] || fail "DISKMILL printed nothing"
  local printed
  printed=$(tr -d '\r' <"$dir/OUT.TXT")
  if [ "$printed" != "$expected" ]; then
    diff <(echo "$expected") <(echo "$printed") >&2 || true
    fail "DISKMILL printed something else than expected (diff: expected, printed)"
  fi
}
