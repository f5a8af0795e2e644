// What a key press says when spoken feedback is on: a fixed text per key,
// chosen by the f or g pending before it (STO, RCL and GTO values count as
// nothing pending) and, for a few keys, by the mode or a setting.
#pragma once

#include <cstdint>
#include <string>

#include "key_dispatcher.h"

namespace KeyDispatch {

// The text spoken before key code's action; empty when the key says nothing
// first (ON switching the calculator speaks after its switch).
std::string SpokenText(int64_t code, const State& state);

} // namespace KeyDispatch
