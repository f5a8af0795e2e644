// The rounds of the benchmarks that compare programs started and typed into
// one after the other: every program has a turn in every round, so the
// machine's changing load falls on all of them alike.
#pragma once

#include <cstddef>

namespace BenchSupport {

// Gives each of `programs` programs (by index) a turn in each of `rounds`
// rounds, the order rotated by one from round to round, so no program always
// follows the same one: `turn(round, program)` runs one, false when it
// failed. False, after the first failed turn, when one did.
template <typename Turn> bool Interleaved(int rounds, size_t programs, Turn turn) {
    for (int round = 0; round < rounds; ++round) {
        for (size_t next = 0; next < programs; ++next) {
            if (!turn(round, (next + static_cast<size_t>(round)) % programs))
                return false;
        }
    }
    return true;
}

} // namespace BenchSupport
