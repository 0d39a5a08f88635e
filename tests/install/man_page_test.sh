#!/usr/bin/env bash
# The manual page formats without a warning, and documents every option and built-in machine
# that --help lists, every key name of the key script notation and every exit code.
set -euo pipefail
fail() { echo "man_page_test: $*" >&2; exit 1; }

warnings=$(groff -man -ww -z "$DISKMILL_MAN_PAGE" 2>&1) || fail "groff failed: $warnings"
[ -z "$warnings" ] || fail "groff warns: $warnings"

# One long line a paragraph and no hyphenation, so that no name is broken.
text=$(groff -man -Tascii -P-cbou -rLL=1000n -rHY=0 "$DISKMILL_MAN_PAGE" 2>/dev/null)
help=$("$DISKMILL_SETUP" --help)

options=$(sed -n '/^Options:/,/^$/s/^  \(-[^ ]*\).*/\1/p' <<<"$help" | tr ',' '\n')
machines=$(sed -n '/^Built-in machines:/,/^$/s/^  \([^ ]*\).*/\1/p' <<<"$help")
[ -n "$options" ] && [ -n "$machines" ] || fail "no options or machines in --help"
for option in $options; do
  grep -qE -e "^ {7}(.*, )?$option(,| |\$)" <<<"$text" || fail "option $option has no entry"
done
for machine in $machines; do
  grep -qE "^ {7}$machine( |\$)" <<<"$text" || fail "built-in machine $machine has no entry"
done

# F1 to F12 and Alt-A to Alt-Z are written as ranges.
while read -r name; do
  case $name in
    F[2-9] | F1[01] | Alt-[B-Y]) continue ;;
  esac
  grep -qiF "<$name>" <<<"$text" || fail "key <$name> is not documented"
done < <("$DISKMILL_KEY_NAMES")
grep -qF '<F1> to <F12>' <<<"$text" || fail "the function keys are not given as a range"
grep -qF '<Alt-A> to <Alt-Z>' <<<"$text" || fail "the Alt keys are not given as a range"

exit_codes=$(sed -n '/^EXIT STATUS/,/^[A-Z]/s/^ \{7\}\([0-9]\)\( .*\)\{0,1\}$/\1/p' <<<"$text" | tr -d '\n')
[ "$exit_codes" = 01234 ] || fail "EXIT STATUS lists codes '$exit_codes', not 0 to 4"
