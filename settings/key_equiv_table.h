// The keyboard-equivalents editor's own table, free of any toolkit: the
// character code each of the 39 keys carries, the label a code is shown by,
// and the edits a user makes by typing into a key's field.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/settings_vars.h"

namespace KeyEquiv {

inline constexpr int kKeyCount = 39;
inline constexpr int64_t kNone = -1;

// The label the editor shows for a character code: the character itself for
// 33..126, "⮐" for 1, 2, 3, 11 and 13, "←" for 8, "TAB", "LF", "FF", "ESC",
// "SPACE" and "DEL" for 9, 10, 12, 27, 32 and 127. Nothing for any other
// code: the editor never assigns such a code.
std::optional<std::string> Label(int64_t code);

// Whether a key typed into a field is meant as the key's new character. A
// keyboard user leaves the window with Escape and closes it with Return, so
// neither is taken by a field only passed through: Escape is never taken
// (the window closes), and Return, or any code folded to it, only by the
// field chosen (clicked, typed into, or cleared with Alt+C), where it
// becomes the key's character. Every other code is the key's to take or
// refuse (Assign).
bool TakesTyped(int64_t typedCode, bool fieldChosen);

enum class Edit {
    Assigned,     // the key now carries the code; the table must be rebuilt
    SpaceRefused, // the space bar speaks X on the calculator and is never a key
    NotAllowed,   // a code without a label
    NoSuchKey,    // an index outside 0..38; nothing was written
};

class Table {
  public:
    // Every key without a character.
    Table();

    // Shows a keyboard table on the keys. Entries with a code that has no
    // label, or a key index outside 0..38, are passed over (they stay in the
    // table itself until the next rebuild). When two codes name one key, the
    // one met last in the map's order (the higher code) stays on it.
    void Load(const Settings_Vars::KeyEquivMap& map);

    // A character typed in the field of key `index`: folded as typed keys
    // are (0..7 and 10..12 become Return, 13), the code is taken away from
    // any other key that had it and given to this one, replacing the one it
    // had. Refused codes change nothing.
    Edit Assign(int index, int64_t typedCode);

    // "Clear Key": the key loses its character. Returns the code it had, or
    // kNone (also for an index outside 0..38, which changes nothing).
    int64_t Clear(int index);

    // The keyboard table the keys make: each key's code to its index.
    Settings_Vars::KeyEquivMap ToMap() const;

    // The key that carries `code`, or -1 for none.
    int KeyWith(int64_t code) const;

    // The code on a key (kNone for none or an index outside 0..38), and its
    // label ("" for none).
    int64_t Code(int index) const;
    std::string LabelOf(int index) const;

  private:
    std::array<int64_t, kKeyCount> keyAscii_{};
};

} // namespace KeyEquiv
