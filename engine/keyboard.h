// What the keyboard does once a key sequence is complete, and at the key's
// release: the step after the prefix state machine, kept free of any
// toolkit so that a key script or a test can drive it.
//
// Sequences are written as program lines are stored ("7", "44|10|5",
// "43|33|005"); the keys that are never stored are written with their key
// codes the same way: SST "32", BST "43|32", P/R "42|31", CLEAR PRGM
// "42|33", MEM "43|9", PREFIX "42|36", ON "41", f ON "42|41", g ON "43|41",
// f − "42|30", f + "42|40", and GTO . nnn "43|33|48|nnn".
#pragma once

#include <cstdint>
#include <string_view>

namespace Calculator {

enum class KeyOutcome {
    Done,
    Quit,    // ON while it is set to quit the application
    Unknown, // no key sequence of the keyboard; nothing happened
};

// The press that completes seq, leaving the calculator as the same keys
// typed one by one would. While a program runs it only stops the run; while
// the calculator is off only ON acts, so f ON and g ON, whose f and g the
// off calculator ignores, are ON. In program mode a recordable sequence is
// stored through PrgCodeEntry; otherwise it runs the key function the
// executor would run for the same line (CLX deleting a digit when bDelDigit
// is set), with LastFn holding what the prefix keys leave there (the
// sequence without its last field). The key function runs through
// Executor::CallKey: one whose result is not a number is refused, and the
// machine stands as before the last key. A key that fails or is refused
// leaves nothing pending: LastFn and parVal are emptied of its prefix and
// digits. SST, BST, P/R, CLEAR PRGM, GTO ., MEM, PREFIX, ON and f −, f + act
// at once in either mode; the held ones (SST, BST, MEM, PREFIX) draw their
// view and leave Global_Variables::buUpEvent for the release.
KeyOutcome PressSequence(std::string_view seq);

// The release of a key: finishes a held key (SST makes its step here),
// refreshes the panel and reports a pending error, unless an alert is open
// (SystemServices::AlertOpen).
void ReleaseKey();

// Whether the keyboard can store seq as a program step.
bool IsRecordable(std::string_view seq);
// Whether seq is a complete sequence of the keyboard: recordable, or one of
// the keys that act at once.
bool IsKeySequence(std::string_view seq);

// The mark a memory file may put in line 0 (f ALG), which the memory panel
// shows as the "ALG" logic mode. No key records it.
inline constexpr std::string_view kAlgebraicMark = "42|26";
// Whether a file may put text in program line `line`: the empty text, a
// step the keyboard could have stored, or in line 0 also the ALG mark.
bool IsStorableLine(int64_t line, std::string_view text);

} // namespace Calculator
