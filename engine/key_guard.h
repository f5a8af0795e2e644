// The one door through which the keyboard and the program executor call a
// key function. It refuses a result that is not a number: a NaN (∞ − ∞,
// 0 × ∞, ∞ / ∞, a solver's formula that overflows halfway) must never reach
// the stack, the registers or the memory and state files, where it would
// flow into every later result. Overflow to ±∞ is a result and stands.
#pragma once

#include <cstdint>

#include "executor.h"

namespace Executor {

// Calls row's key function with last. When the key leaves NaN in the stack
// (LAST X included), a storage register or a financial register (n, i, PV,
// PMT, FV) where there was none, it is refused: the machine state is put back exactly as it was
// before the call (stack, registers, financial registers and modes, number
// entry, LastFn, dspLine, the undo list), the tape rows it printed are
// dropped, and the error protocol is raised with the key's own title (the
// one it wrote, else row.title, else a general one) and a message saying the
// result is not a number. An error the key raised itself keeps its texts.
// An error already waiting for its report is kept aside during the call
// (Global_Methods::WaitingError), so the key neither fails on it nor hides a
// failure of its own behind it. Whenever the key fails or is refused, it
// uses up what it was pressed into: number entry ends (EndOfEditing) if the
// key left it open, and a prefix still pending in LastFn (the one the key
// completed or broke) is emptied with the digits in parVal.
// Returns false when the key was refused.
bool CallKey(const Row& row, int64_t last);

} // namespace Executor
