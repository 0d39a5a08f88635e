#include "web/src/page_bridge.h"

#include <emscripten/emscripten.h>

// Module.page is the object page.js gives the module when it creates it.
EM_JS(void, js_show_screen, (const uint8_t* cells, int row, int column, int waiting), {
    Module.page.showScreen(HEAPU8.slice(cells, cells + 4000), row, column, waiting !== 0);
});

EM_JS(int, js_take_key, (char* label, int capacity), {
    const key = Module.page.takeKey();
    if (key === null)
        return -1;
    return stringToUTF8(key, label, capacity);
});

EM_JS(int, js_stop_requested, (), { return Module.page.stopRequested() ? 1 : 0; });

// The one import that suspends the WebAssembly (see ASYNCIFY_IMPORTS in CMakeLists.txt).
EM_JS(void, js_wait_input, (int milliseconds), {
    return Asyncify.handleSleep(function(wakeUp) { Module.page.waitForEvent(milliseconds, wakeUp); });
});

EM_JS(void, js_ring_bell, (), { Module.page.ringBell(); });

namespace web {

void show_screen(const uint8_t* cells, int cursor_row, int cursor_column, bool waiting_for_key)
{
    js_show_screen(cells, cursor_row, cursor_column, waiting_for_key ? 1 : 0);
}

bool take_key(std::string& label)
{
    char text[32];
    const int length = js_take_key(text, sizeof text);
    if (length < 0)
        return false;
    label.assign(text, static_cast<std::size_t>(length));
    return true;
}

bool stop_requested() { return js_stop_requested() != 0; }

void wait_for_event(int milliseconds) { js_wait_input(milliseconds); }

void ring_bell() { js_ring_bell(); }

}  // namespace web
