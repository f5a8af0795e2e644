// The quit a user types: Ctrl+Q into the window, for the benchmarks that
// time a quit from outside.
#pragma once

#include <cstdint>

#include "x_typing.h"

namespace BenchSupport {

// Types Ctrl+Q into `window` once it has the focus; the time it was sent,
// the quit's start. The keys are looked up before, so the lookups are not
// part of the quit.
inline XTyping::Clock::time_point TypeQuit(XTyping::TypingWatch& display, uint32_t window) {
    const uint8_t control = display.KeyCode(0xffe3);
    const uint8_t q = display.KeyCode('q');
    display.Focus(window);
    display.Sync();
    const XTyping::Clock::time_point sent = XTyping::Clock::now();
    display.Press(control);
    display.Type(q);
    display.Release(control);
    display.Sync();
    return sent;
}

} // namespace BenchSupport
