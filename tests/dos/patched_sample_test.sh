#!/usr/bin/env bash
# A copy of the sample whose class byte, drive table and boot sector OEM name are changed in
# the file: the program must print what the file holds, not what it was assembled with. The
# table covers every field the program decodes, an entry emptied by the editor (letter 0xFF,
# other bytes kept) and values outside the usual ranges.
#   patched_sample_test.sh SAMPLE SKIP_CODE
sample=$1 SKIP_CODE=$2
set -euo pipefail
source "$(dirname "$0")/dosbox_harness.sh"
require_dosbox

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
image=$work/DISKMILL.COM
cp "$sample" "$image"

put_bytes() {  # put_bytes OFFSET ESCAPED-BYTES
  printf "$2" | dd of="$image" bs=1 seek="$1" conv=notrunc status=none
}
config=$(marker_offset "$image" 'DISK\$INSTALL')
boot=$(marker_offset "$image" 'BOOT\$SECTOR')
table='\x41\x00\xf0\x03\x04\x03\x00\x00'   # A: unit 0, 3F0, 1.44M, 6 ms
table+='\xff\xff\xf0\x03\xff\x04\x00\x01'  # emptied: letter, unit and type 0xFF
table+='\x45\x02\x70\x03\x05\xff\x40\xff'  # E: unit 2, 370, 8", 510 ms, CompatiCard
table+='\x5a\x07\x34\x12\x09\x01\x41\xff'  # Z: unit 7, 1234, type 9, 2 ms, flags 41
put_bytes $((config + 13)) "\xff$table"
put_bytes $((boot + 12 + 3)) 'MY\x01DISK!'

known='Diskmill sample image (not a formatter)
Machine class: FF (high density)
Drive 1: A: unit 0, port 3F0, 1.44M 3.5", step 6 ms, flags --
Drive 3: E: unit 2, port 370, 8", step 510 ms, flags CC
Drive 4: Z: unit 7, port 1234, type 09, step 2 ms, flags 41
Boot sector OEM name: MY.DISK!'
[ "$(expected_report "$image")" = "$known" ] || fail "the patched bytes do not give the known report"

run_in_dosbox "$work"
check_dos_run "$work" "$known"
echo "PASS"
