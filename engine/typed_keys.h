// Typed characters as calculator keys: the character code folded as the
// keyboard capture folds it, then looked up in the keyboard-equivalents
// table.
#pragma once

#include <cstdint>
#include <optional>

#include "settings_vars.h"

namespace TypedKeys {

// The space bar reads X aloud instead of pressing a key.
inline constexpr int64_t kSpace = 32;

// NUL to BEL and LF, VT, FF act as Return (13); every other code stands.
int64_t Fold(int64_t code);

// The key index the table gives the folded code, or nothing when the code
// has no entry or its entry names no key of the panel (only a hand-edited
// settings file holds such an entry).
std::optional<int64_t> KeyIndex(int64_t code, const Settings_Vars::KeyEquivMap& table);

// A typed character's key: its index on the panel, and whether the
// keyboard's auto-repeat presses it again while it is held
// (KeyDispatch::RepeatsWhenHeld).
struct Key {
    int64_t index;
    bool repeatsWhenHeld;
};

// The press of a typed character with the table as it stands: the space bar
// reads X aloud whatever the speech setting, an unmapped code plays the
// error sound; otherwise the key to press.
std::optional<Key> KeyDown(int64_t code);
// Its release: the release click for every character, then the error sound
// again for an unmapped one; otherwise the key index to release.
std::optional<int64_t> KeyUp(int64_t code);

} // namespace TypedKeys
