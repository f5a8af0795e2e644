// The rounds of the benchmarks that compare programs started and typed into
// one after the other: every program has a turn in every round, so the
// machine's changing load falls on all of them alike.
#pragma once

#include <cstddef>

namespace BenchSupport {

// The place in round `round`'s order of `program`s turn, out of `programs`.
// The orders are those of a balanced Latin square: over each cycle of
// rounds (as many as there are programs, twice that for an odd count) every
// program takes each place as often, and follows every other program as
// often. What a start leaves behind for the next one (a window being torn
// down, the caches it filled) then falls on all alike; a plain rotation let
// the same program follow the same one in almost every round, and showed a
// difference of 10 ms between two copies of one binary.
inline size_t TurnIn(int round, size_t place, size_t programs) {
    const size_t cycle = programs % 2 == 0 ? programs : 2 * programs;
    const size_t row = static_cast<size_t>(round) % cycle;
    // The second half of an odd cycle runs the first half's orders backwards.
    if (row >= programs)
        place = programs - 1 - place;
    // 0, 1, n-1, 2, n-2, ...: every step between neighbours is a different
    // distance, so shifting the row by one for each round pairs every program
    // with every other as its predecessor.
    const size_t first = place == 0 ? 0 : place % 2 == 1 ? (place + 1) / 2 : programs - place / 2;
    return (first + row) % programs;
}

// Gives each of `programs` programs (by index) a turn in each of `rounds`
// rounds, in the orders of TurnIn: `turn(round, program)` runs one, false
// when it failed. False, after the first failed turn, when one did.
template <typename Turn> bool Interleaved(int rounds, size_t programs, Turn turn) {
    for (int round = 0; round < rounds; ++round) {
        for (size_t place = 0; place < programs; ++place) {
            if (!turn(round, TurnIn(round, place, programs)))
                return false;
        }
    }
    return true;
}

} // namespace BenchSupport
