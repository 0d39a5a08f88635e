// What the WebAssembly asks of the page around it: show the screen, hand over the keys typed,
// wait for the next event, ring the bell. page.js answers each of these.
#pragma once

#include <cstdint>
#include <string>

#include "host/vpc/virtual_pc.h"

namespace web {

// The screen as the page draws it: for each cell of the 80 x 25 screen, row by row, its
// character byte and then its attribute byte.
constexpr int screen_bytes = vpc::screen_rows * vpc::screen_columns * 2;

// waiting_for_key: the program now waits for a keystroke (the page updates the screen's text
// for screen readers then).
void show_screen(const uint8_t* cells, int cursor_row, int cursor_column, bool waiting_for_key);

// The next key the user typed, as a key script writes it ("Y", "<Enter>", "<Alt-X>"), or
// none when no key waits.
bool take_key(std::string& label);

// The user asked the page to stop this run (to start another).
bool stop_requested();

// Suspends the program until a key is typed, a stop is asked for or, when milliseconds is not
// negative, that much time has passed.
void wait_for_event(int milliseconds);

void ring_bell();

}  // namespace web
