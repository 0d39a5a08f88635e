#!/usr/bin/env bash
# Fails unless every instruction of the command file's code is one a 386 has, and every
# instruction before the symbol __8086_end (the processor check) is one an 8086 has.
#   check_instructions.sh OBJDUMP FILE.elf
set -euo pipefail
objdump=$1 elf=$2

# The integer instructions of the 8086 and 8088, as objdump spells them in Intel syntax.
i8086='aaa aad aam aas adc add and call cbw clc cld cli cmc cmp cmps cmpsb cmpsw cwd daa das
dec div hlt idiv imul in inc int int3 into iret ja jae jb jbe jcxz je jg jge jl jle jmp jne
jno jnp jns jo jp js lahf lds lea les lock lods lodsb lodsw loop loope loopne mov movs movsb
movsw mul neg nop not or out pop popf push pushf rcl rcr rep repe repne repnz repz ret retf
rol ror sahf sar sbb scas scasb scasw shl shr stc std sti stos stosb stosw sub test wait xchg
xlat xlatb xor lret cs ds es ss'
# What the 80186, 80286 and 80386 added (system instructions of protected mode included).
i386_more='bound enter ins insb insw insd leave outs outsb outsw outsd popa pusha arpl clts lar
lgdt lidt lldt lmsw lsl ltr sgdt sidt sldt smsw str verr verw bsf bsr bt btc btr bts cdq cwde
cmpsd iretd jecxz lfs lgs lss lodsd movsd movsx movzx popad popfd pushad pushfd scasd seta
setae setb setbe sete setg setge setl setle setne setno setnp setns seto setp sets shld shrd
stosd fs gs data16 data32 addr16 addr32 calld retd pushd popd jmpd retfd iretw'

declare -A allowed_386 allowed_8086 prefixes
for m in rep repz repe repnz repne lock cs ds es ss fs gs data16 data32 addr16 addr32; do prefixes[$m]=1; done
for m in $i8086; do allowed_386[$m]=1; allowed_8086[$m]=1; done
for m in $i386_more; do allowed_386[$m]=1; done

end_8086=$("$objdump" -t "$elf" | awk '$NF == "__8086_end" { print $1 }')
[ -n "$end_8086" ] || { echo "check_instructions: $elf has no __8086_end" >&2; exit 1; }
end_8086=$((16#$end_8086))

bad=0
while IFS=$'\t' read -r address text; do
  address=${address//[ :]/}
  [[ $address =~ ^[0-9a-f]+$ ]] || continue
  [ -n "$text" ] || continue
  read -r -a words <<<"$text"
  early=$((16#$address < end_8086))
  # Prefixes stand before the mnemonic; each word up to the mnemonic must be known.
  for word in "${words[@]}"; do
    if [ -z "${allowed_386[$word]:-}" ]; then
      echo "check_instructions: $elf: ${address}: '$text' is not an instruction of the 386" >&2
      bad=1
    elif ((early)) && [ -z "${allowed_8086[$word]:-}" ]; then
      echo "check_instructions: $elf: ${address}: '$text' is not an instruction of the 8086" >&2
      bad=1
    fi
    [ -n "${prefixes[$word]:-}" ] || break
  done
  if ((early)); then
    # 32-bit registers and operands, immediates pushed, shifts by more than one: 186 and up.
    if [[ $text =~ (^|[^a-z])e(ax|bx|cx|dx|si|di|bp|sp)([^a-z]|$) || $text =~ (^|[^a-z])(fs|gs)([^a-z]|$) ]] ||
       [[ $text =~ ^push[[:space:]]+(0x|[0-9]) ]] ||
       [[ $text =~ ^(shl|shr|sar|sal|rol|ror|rcl|rcr)[[:space:]].*,(0x[0-9a-f]+|[2-9]) ]] ||
       [[ $text =~ ^imul[[:space:]].*,.*, ]]; then
      echo "check_instructions: $elf: ${address}: '$text' needs more than an 8086" >&2
      bad=1
    fi
  fi
  # A nop with an operand is the long nop of the Pentium Pro.
  if [[ $text =~ ^nop[[:space:]]+[^[:space:]] ]]; then
    echo "check_instructions: $elf: ${address}: '$text' is not an instruction of the 386" >&2
    bad=1
  fi
done < <("$objdump" -d -M intel,i8086 --no-show-raw-insn -j .text "$elf")
exit "$bad"
