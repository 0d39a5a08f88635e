// What stands outside the virtual PC: where keys come from, how time passes, where the bell
// rings. A scripted run and the interactive terminal each provide one.
#pragma once

#include <cstdint>
#include <string>

namespace vpc {

class virtual_pc;

class front_end {
public:
    virtual ~front_end() = default;

    // The program waits for a keystroke and the keyboard buffer is empty: put at least one
    // keystroke into the buffer (virtual_pc::push_key) and return true, or return false when
    // no key will ever come.
    virtual bool wait_for_key(virtual_pc& pc) = 0;

    // A keystroke has just been removed from the buffer by the program.
    virtual void key_taken(virtual_pc& pc) { (void)pc; }

    // The program asks whether a keystroke waits: let input already at hand reach the
    // buffer, without waiting.
    virtual void poll_keys(virtual_pc& pc) { (void)pc; }

    // The program reads the tick counter. Gives the counter's value; a front end may wait
    // here until the next tick when the program reads the same value again and again.
    virtual uint32_t read_ticks(virtual_pc& pc) = 0;

    // The speaker sounded.
    virtual void bell(virtual_pc& pc) { (void)pc; }

    // The virtual PC waits for something outside the run (another run's lock on a folder):
    // text says what, for the user.
    virtual void notice(virtual_pc& pc, const std::string& text)
    {
        (void)pc;
        (void)text;
    }
};

}  // namespace vpc
