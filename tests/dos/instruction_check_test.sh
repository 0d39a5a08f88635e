#!/usr/bin/env bash
# The build's instruction check: a command file passes only when its code runs on a 386 and
# its processor check on an 8086. Each case assembles a few instructions after the processor
# check (or, with "early", before its end) and says whether the check must pass.
#   instruction_check_test.sh CHECK_SCRIPT CLANG LD_LLD OBJDUMP
check=$1 clang=$2 lld=$3 objdump=$4
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
run_case() {  # run_case NAME pass|fail WHERE INSTRUCTIONS...
  local name=$1 expected=$2 where=$3
  shift 3
  {
    echo '.code16'
    echo '.text'
    echo '.globl _start, __8086_end'
    echo '_start:'
    [ "$where" = early ] && printf '    %s\n' "$@"
    echo '__8086_end:'
    echo '    nop'
    [ "$where" = late ] && printf '    %s\n' "$@"
    echo '    ret'
  } >"$work/$name.s"
  "$clang" -m16 -c "$work/$name.s" -o "$work/$name.o"
  "$lld" -m elf_i386 -e _start -Ttext=0x100 -o "$work/$name.elf" "$work/$name.o"
  local got=pass
  bash "$check" "$objdump" "$work/$name.elf" 2>"$work/$name.err" || got=fail
  if [ "$got" != "$expected" ]; then
    echo "FAIL: $name: the check said $got, expected $expected" >&2
    cat "$work/$name.err" >&2
    failures=$((failures + 1))
  fi
}

run_case 386_code pass late 'movl $1, %eax' 'movzwl %ax, %ebx' 'shldl $3, %eax, %ebx' 'setc %al' \
  'pushl $5' 'imull $7, %ecx, %edx' 'rep movsb' 'movb %fs:(%bx), %al' 'btl $3, %eax' 'lret $2'
run_case 8086_check pass early 'pushf' 'popw %ax' 'andw $0x0FFF, %ax' 'pushw %ax' 'popf' \
  'shlw $1, %ax' 'int $0x21' 'testw $0x7000, %ax' 'jz _start'
run_case bswap fail late 'bswap %eax'
run_case cmov fail late 'cmovz %eax, %ebx'
run_case long_nop fail late 'nopw (%eax)'
run_case cpuid fail late 'cpuid'
run_case rdtsc fail late 'rdtsc'
run_case xadd fail late 'xaddl %eax, %ebx'
run_case cmpxchg fail late 'cmpxchgl %eax, %ebx'
run_case invlpg fail late 'invlpg (%eax)'
run_case early_32_bit_register fail early 'movl $1, %eax'
run_case early_push_immediate fail early 'pushw $5'
run_case early_shift_by_four fail early 'shlw $4, %ax'
run_case early_movzx fail early 'movzbw %al, %ax'
run_case early_pusha fail early 'pushaw'

((failures == 0)) || exit 1
echo "PASS"
