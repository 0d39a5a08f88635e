#!/usr/bin/env bash
# The generated bash completion, under the bash-completion framework: it offers the options
# and the built-in machines that --help lists, drive letters, and key names that the key
# script notation accepts.
set -euo pipefail
fail() { echo "completion_test: $*" >&2; exit 1; }

framework=/usr/share/bash-completion/bash_completion
[ -f "$framework" ] || fail "$framework is missing (Debian package bash-completion)"
# shellcheck disable=SC1090
source "$framework"
# shellcheck disable=SC1090
source "$DISKMILL_COMPLETION"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
help=$("$DISKMILL_SETUP" --help)

# What the completion offers for the words of a command line, the last being completed.
complete_words() {
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _diskmill_setup diskmill-setup "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

machines=$(sed -n '/^Built-in machines:/,/^$/s/^  \([^ ]*\).*/\1/p' <<<"$help" | sort)
[ -n "$machines" ] || fail "no built-in machines in --help"
offered=$(complete_words diskmill-setup --machine '')
[ "$offered" = "$machines" ] || fail "--machine offers '$offered', not '$machines'"
touch ps2-custom.toml notes.txt
offered=$(complete_words diskmill-setup --machine ps | tr '\n' ' ')
[ "$offered" = "ps2-30 ps2-80 ps2-custom.toml " ] ||
  fail "--machine ps offers '$offered', not the ps2 machines and the machine file"

options=$(sed -n '/^Options:/,/^$/s/^  \(-[^ ]*\).*/\1/p' <<<"$help" | tr ',' '\n' | sort)
offered=$(complete_words diskmill-setup --machine at -)
[ "$offered" = "$options" ] || fail "- offers '$offered', not '$options'"

offered=$(complete_words diskmill-setup --drive '' | tr '\n' ' ')
[ "$offered" = "A= B= C= D= E= " ] || fail "--drive offers '$offered'"
mkdir floppy
# Readline puts the offer in place of what follows the last '=' (a word break), and of what
# follows an opening quote.
offered=$(complete_words diskmill-setup --drive a=fl)
[ "$offered" = "floppy" ] || fail "--drive a=fl offers '$offered', not floppy"
offered=$(complete_words diskmill-setup --drive c:=fl)
[ "$offered" = "floppy" ] || fail "--drive c:=fl offers '$offered', not floppy"

offered=$(complete_words diskmill-setup --keys "' <Enter>Y<Es")
[ "$offered" = " <Enter>Y<Esc>" ] || fail "--keys offers '$offered' for <Es"
all_keys=$(complete_words diskmill-setup --keys '<')
expected=$("$DISKMILL_KEY_NAMES" | sed 's/.*/<&>/' | sort)
[ "$all_keys" = "$expected" ] || fail "--keys < offers '$all_keys', not every key name"
# Every key offered is one the notation accepts: a script of all of them is read without an
# error (the run then ends at the first question that finds no key it takes, or sooner).
status=0
message=$("$DISKMILL_SETUP" --keys "$(tr -d '\n' <<<"$all_keys")" 2>&1 >/dev/null) || status=$?
[ "$status" -ne 2 ] || fail "a script of every key offered is refused: $message"
