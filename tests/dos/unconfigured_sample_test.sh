#!/usr/bin/env bash
# The sample image as committed, run under DOS: no explicit drive configuration.
#   unconfigured_sample_test.sh SAMPLE SKIP_CODE
sample=$1 SKIP_CODE=$2
source "${0%/*}/dosbox_harness.sh"
require_dosbox

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$sample" "$work/DISKMILL.COM"

known='Diskmill sample image (not a formatter)
Machine class: 00 (XT class)
Drives: found at run time (no explicit configuration)
Boot sector OEM name: DISKMILL'
[ "$(expected_report "$work/DISKMILL.COM")" = "$known" ] ||
  fail "the sample's own bytes do not give the unconfigured report"

run_in_dosbox "$work"
check_dos_run "$work" "$known"
echo "PASS"
