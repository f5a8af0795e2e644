/*
 * Turns character codes into key help-tag names, and names into text to show or speak. ForTable
 * applies CodeName to each table entry. Shown swaps the return mark for an arrow, and Spoken maps
 * symbols and abbreviations to words.
 */
#include "help_tags.h"

#include <utility>

namespace HelpTags {

namespace {
const std::string kReturnMark = "⮐";
const std::string kReturnArrow = "↵";
} // namespace

std::optional<std::string> CodeName(int64_t code) {
    // Printable ASCII names itself. Code 32 falls outside this range and is named "space" below.
    if (code >= 33 && code <= 126) {
        return std::string(1, static_cast<char>(code));
    }
    switch (code) {
    case 8:
        return "←";
    case 9:
        return "Tab";
    case 10:
        return "LF";
    case 12:
        return "FF";
    case 13:
        return kReturnMark;
    case 27:
        return "ESC";
    case 32:
        return "space";
    case 127:
        return "DEL";
    default:
        return std::nullopt;
    }
}

std::array<std::optional<std::string>, KeyDispatch::kKeyCount>
ForTable(const Settings_Vars::KeyEquivMap& table) {
    std::array<std::optional<std::string>, KeyDispatch::kKeyCount> tags;
    for (const auto& [code, index] : table) {
        auto name = CodeName(code);
        // An entry is written only when its code has a name and CodeOfIndex gives 0 or more. A
        // later entry for the same index overwrites an earlier one.
        if (name && KeyDispatch::CodeOfIndex(index) >= 0) {
            tags[static_cast<size_t>(index)] = std::move(name);
        }
    }
    return tags;
}

std::string Shown(const std::string& name, bool returnMarkDrawable) {
    // Only an exact match of the return mark is swapped. Every other name is returned as given.
    return name == kReturnMark && !returnMarkDrawable ? kReturnArrow : name;
}

std::string Spoken(const std::string& name) {
    static const std::pair<const char*, const char*> kWords[] = {
        {"⮐", "Return"}, {"↵", "Return"},     {"←", "Backspace"},  {"Tab", "Tab"},
        {"TAB", "Tab"},    {"space", "Space"},  {"SPACE", "Space"},  {"ESC", "Escape"},
        {"DEL", "Delete"}, {"LF", "Line feed"}, {"FF", "Form feed"},
    };
    for (const auto& [symbol, words] : kWords) {
        if (name == symbol) {
            return words;
        }
    }
    // A name matching no symbol is spoken as written: "a" stays "a".
    return name;
}

} // namespace HelpTags
