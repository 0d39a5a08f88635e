// Software interrupts and far memory for the DOS build. The program lives in one 64K segment
// (CS = DS = ES = SS), so a near pointer is an offset into it; other segments are reached
// through FS only, which the compiler never uses.
#pragma once

#include <cstdint>

namespace dos {

struct registers {
    uint16_t ax = 0;
    uint16_t bx = 0;
    uint16_t cx = 0;
    uint16_t dx = 0;
    uint16_t si = 0;
    uint16_t di = 0;
};

constexpr uint16_t carry_flag = 0x0001;
constexpr uint16_t zero_flag = 0x0040;

// Calls interrupt `vector` through its vector, as INT does, with the registers, and gives back
// what the handler leaves in them; the result is the FLAGS it returns. BP is kept, since some
// BIOSes do not keep it.
uint16_t call_interrupt(uint8_t vector, registers& r);

// Whether the interrupt set the carry flag.
inline bool interrupt_fails(uint8_t vector, registers& r)
{
    return (call_interrupt(vector, r) & carry_flag) != 0;
}

inline uint16_t data_segment()
{
    uint16_t segment;
    asm("movw %%ds, %0" : "=r"(segment));
    return segment;
}

inline uint8_t peek(uint16_t segment, uint16_t offset)
{
    uint8_t value;
    asm volatile("movw %[segment], %%fs\n\t"
                 "movb %%fs:(%[offset]), %[value]"
                 : [value] "=q"(value)
                 : [segment] "r"(segment), [offset] "b"(offset)
                 : "memory");
    return value;
}

inline void poke(uint16_t segment, uint16_t offset, uint8_t value)
{
    asm volatile("movw %[segment], %%fs\n\t"
                 "movb %[value], %%fs:(%[offset])"
                 :
                 : [segment] "r"(segment), [offset] "b"(offset), [value] "q"(value)
                 : "memory");
}

// An interrupt vector as segment:offset.
struct far_pointer {
    uint16_t offset;
    uint16_t segment;
};

inline far_pointer get_vector(uint8_t vector)
{
    registers r;
    r.ax = static_cast<uint16_t>(0x3500 | vector);
    uint16_t segment;
    asm volatile("pushl %%ebp\n\t"
                 "int $0x21\n\t"
                 "popl %%ebp\n\t"
                 "movw %%es, %[segment]\n\t"
                 "pushw %%ds\n\t"
                 "popw %%es"
                 : "+a"(r.ax), "+b"(r.bx), [segment] "=r"(segment)
                 :
                 : "cc", "memory", "cx", "dx", "si", "di");
    return {r.bx, segment};
}

inline void set_vector(uint8_t vector, far_pointer handler)
{
    asm volatile("pushw %%ds\n\t"
                 "movw %[segment], %%ds\n\t"
                 "int $0x21\n\t"
                 "popw %%ds"
                 :
                 : "a"(static_cast<uint16_t>(0x2500 | vector)), "d"(handler.offset),
                   [segment] "r"(handler.segment)
                 : "cc", "memory");
}

}  // namespace dos
