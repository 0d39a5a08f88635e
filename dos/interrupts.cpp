#include "dos/interrupts.h"

namespace {
uint16_t interrupt_entry;   // the vector's offset in segment 0
uint16_t interrupt_flags;
}  // namespace

namespace dos {

// PUSHF, CLI and a far call through the vector table do what INT does, for any vector.
uint16_t call_interrupt(uint8_t vector, registers& r)
{
    interrupt_entry = static_cast<uint16_t>(vector * 4);
    asm volatile("pushl %%ebp\n\t"
                 "movw %[entry], %%bp\n\t"
                 "pushw $0\n\t"
                 "popw %%fs\n\t"
                 "pushfw\n\t"
                 "cli\n\t"
                 "lcallw *%%fs:(%%bp)\n\t"
                 "pushfw\n\t"
                 "popw %%bp\n\t"
                 "movw %%bp, %[flags]\n\t"
                 "popl %%ebp"
                 : "+a"(r.ax), "+b"(r.bx), "+c"(r.cx), "+d"(r.dx), "+S"(r.si), "+D"(r.di),
                   [flags] "=m"(interrupt_flags)
                 : [entry] "m"(interrupt_entry)
                 : "cc", "memory");
    return interrupt_flags;
}

}  // namespace dos
