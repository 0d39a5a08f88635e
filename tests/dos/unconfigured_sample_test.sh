#!/usr/bin/env bash
# The sample image as committed, run under DOS: no explicit drive configuration.
#   unconfigured_sample_test.sh SAMPLE SKIP_CODE
sample=$1 SKIP_CODE=$2
set -euo pipefail
source "$(dirname "$0")/dosbox_harness.sh"
require_dosbox

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$sample" "$work/DISKMILL.COM"

# The layout diskmill-setup relies on: each marker once, the boot slot wholly inside the file
# and ending in the boot signature, and the whole image within the installer's buffer.
for marker in 'BOOT\$SECTOR' 'DISK\$INSTALL'; do
  count=$( (LC_ALL=C grep -obUaP "$marker\\x00" "$sample" || true) | wc -l)
  ((count == 1)) || fail "the sample holds the marker $marker $count times"
done
size=$(stat -c %s "$sample")
((size < 32760)) || fail "the sample is $size bytes long"
boot=$(marker_offset "$sample" 'BOOT\$SECTOR')
[ "$(bytes_at "$sample" $((boot + 12 + 510)) 2)" = "85 170" ] ||
  fail "the boot slot does not end in 55 AA within the file"

known='Diskmill sample image (not a formatter)
Machine class: 00 (XT class)
Drives: found at run time (no explicit configuration)
Boot sector OEM name: DISKMILL'
[ "$(expected_report "$work/DISKMILL.COM")" = "$known" ] ||
  fail "the sample's own bytes do not give the unconfigured report"

run_in_dosbox "$work"
check_dos_run "$work" "$known"
echo "PASS"
