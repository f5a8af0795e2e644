// The help tags of the key controls: each key names the typed character
// that presses it, so the keyboard equivalents can be learnt from the panel.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/key_dispatcher.h"
#include "engine/settings_vars.h"

namespace HelpTags {

// The name shown for a character code ("a", "Tab", "⮐"), or nothing for a
// code without one (control codes but backspace, tab, LF, FF, Return and
// ESC; codes from 128 up).
std::optional<std::string> CodeName(int64_t code);

// The tag of each key index after walking the table in its order: a key
// several named codes reach shows the last of them (the highest code); a
// key no named code reaches gets nothing and keeps the tag it has. Entries
// naming no key of the panel are skipped.
std::array<std::optional<std::string>, KeyDispatch::kKeyCount>
ForTable(const Settings_Vars::KeyEquivMap& table);

// The text a tag shows for a name: the name itself, but the common return
// arrow "↵" for "⮐" where the tag's font, fallbacks included, cannot draw
// it (few fonts can).
std::string Shown(const std::string& name, bool returnMarkDrawable);

// A character's name or label as a voice can say it: the keys named by a
// symbol or an abbreviation in words ("Return" for "⮐" and "↵",
// "Backspace" for "←", "Tab", "Space", "Escape", "Delete", "Line feed",
// "Form feed"), whether written as a help tag or as the key editor writes
// it ("TAB", "SPACE"); any other text as it is.
std::string Spoken(const std::string& name);

} // namespace HelpTags
