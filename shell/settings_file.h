// "Settings.txt": the user's settings, the window scale, the two panel flags
// and the keyboard equivalents, as one compact JSON object.
#pragma once

#include <QByteArray>

#include "toolkit/json_text.h"

namespace SettingsFile {

inline constexpr const char* kFileName = "Settings.txt";

// The text of the current settings.
QByteArray Write();

using Outcome = JsonText::ReadOutcome;

// Applies a file's text over the settings as they stand (the defaults at
// start-up). Each member is taken only when its value has the member's JSON
// type and, for a number, a double holds it (1e999 is refused); any other
// member keeps its value and is named in `refused`, so a bad member never
// undoes the ones around it, nor a bad later value of a name given twice
// the good one before it. Names of no setting ("decs", a typing slip for
// "DECS") are named in `unknown`. Then the corrections: unknown texts back
// to their defaults, counts and volumes clamped, the thousands separator
// derived.
// "KEQU" replaces the keyboard table with its well-formed pairs (a character
// code, "=", a key index 0..38); a text without a single such pair leaves the
// table alone, while an empty text empties it.
Outcome Read(const QByteArray& text);

} // namespace SettingsFile
