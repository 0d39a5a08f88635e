#!/usr/bin/env bash
# A whole scripted diskmill-setup run configures the sample image; the copy it installs must
# print, under DOS, the machine class and the drive table the run wrote into it.
#   configured_sample_test.sh DISKMILL-SETUP SAMPLE SKIP_CODE
setup=$1 sample=$2 SKIP_CODE=$3
set -euo pipefail
source "$(dirname "$0")/dosbox_harness.sh"
require_dosbox

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/A" "$work/C"
cp "$sample" "$work/A/DISKMILL.COM"

# On the AT, detection proposes a 1.44M A: and a 1.2M B:.
keys=' '                            # welcome
keys+='<Enter><Enter>'              # source A:, destination C:
keys+='Y'                           # AT class, as proposed
keys+='Y '                          # explicit configuration; the columns explained
keys+='Y13A0P8<Enter>'              # entry 1: 720K, A:, unit 0, primary adapter, 8 ms
keys+='Y20'                         # entry 2: none
keys+='Y35D1S3e0<Enter>Y12<Enter>'  # entry 3: 8", D:, unit 1, secondary at 3E0, CompatiCard, 12 ms
keys+='N'                           # no more changes
keys+='N'                           # keep the image's boot sector
keys+='<Enter> '                    # root directory of C:; a key after "Copied to"
keys+=' '                           # completion

status=0
"$setup" --machine at --drive "A=$work/A" --drive "C=$work/C" --keys "$keys" \
  --screen-log "$work/screens.jsonl" || status=$?
((status == 0)) || fail "diskmill-setup ended with exit code $status (screen log: $(tail -n 1 "$work/screens.jsonl"))"
installed=$work/C/DISKMILL.COM
[ -f "$installed" ] || fail "diskmill-setup installed no DISKMILL.COM on C:"

# The run changes the class byte and the table, nothing else.
config=$(marker_offset "$installed" 'DISK\$INSTALL')
while read -r position _; do
  ((position > config + 13 && position <= config + 13 + 65)) ||
    fail "the installed copy differs from the sample at byte $position, outside the configuration block"
done < <(cmp -l "$sample" "$installed" || true)
[ "$(stat -c %s "$installed")" = "$(stat -c %s "$sample")" ] || fail "the installed copy has another length"

known='Diskmill sample image (not a formatter)
Machine class: 01 (AT class)
Drive 1: A: unit 0, port 3F0, 720K 3.5", step 8 ms, flags --
Drive 3: D: unit 1, port 3E0, 8", step 12 ms, flags CC
Boot sector OEM name: DISKMILL'
[ "$(expected_report "$installed")" = "$known" ] ||
  fail "the installed configuration block does not hold the table the keys entered"

run_in_dosbox "$work/C"
check_dos_run "$work/C" "$known"
echo "PASS"
