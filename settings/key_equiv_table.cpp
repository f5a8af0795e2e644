/*
 * Keeps, for each of the kKeyCount keys, the one character code it carries, with kNone for a key
 * without one. Label decides which codes can ever sit on a key, and both Load and Assign pass over
 * or refuse any code it gives no label. Load fills the table from a code-to-index map, Assign and
 * Clear edit it one key at a time, and ToMap turns it back into a map. Assign takes a code away
 * from every other key before giving it to its key, so no two keys carry the same code.
 */
#include "key_equiv_table.h"

#include "engine/typed_keys.h"

namespace KeyEquiv {

namespace {

constexpr int64_t kReturn = 13;
constexpr int64_t kEscape = 27;

const std::string kReturnMark = "\u2B90";
const std::string kBackspaceMark = "\u2190";

bool ValidIndex(int index) {
    return index >= 0 && index < kKeyCount;
}

} // namespace

std::optional<std::string> Label(int64_t code) {
    if (code >= 33 && code <= 126) {
        return std::string(1, static_cast<char>(code));
    }
    switch (code) {
    case 1:
    case 2:
    case 3:
    case 11:
    case 13:
        // Several control codes share the one Return mark with 13, so a field cannot tell them
        // apart by its text.
        return kReturnMark;
    case 8:
        return kBackspaceMark;
    case 9:
        return "TAB";
    case 10:
        return "LF";
    case 12:
        return "FF";
    case 27:
        return "ESC";
    case 32:
        return "SPACE";
    case 127:
        return "DEL";
    default:
        return std::nullopt;
    }
}

bool TakesTyped(int64_t typedCode, bool fieldChosen) {
    const int64_t code = TypedKeys::Fold(typedCode);
    if (code == kEscape) {
        return false;
    }
    // Return is refused only outside a chosen field; every other code goes on to Assign.
    return code != kReturn || fieldChosen;
}

Table::Table() {
    keyAscii_.fill(kNone);
}

void Table::Load(const Settings_Vars::KeyEquivMap& map) {
    // Emptied first, so a key the map leaves out ends without a character instead of keeping the
    // code it had.
    keyAscii_.fill(kNone);
    for (const auto& [code, index] : map) {
        if (!Label(code) || index < 0 || index >= kKeyCount) {
            continue;
        }
        keyAscii_[static_cast<size_t>(index)] = code;
    }
}

Edit Table::Assign(int index, int64_t typedCode) {
    if (!ValidIndex(index)) {
        return Edit::NoSuchKey;
    }
    // Checked before folding because Label gives 32 a label, so without this test the space bar
    // would be assigned like any other key.
    if (typedCode == TypedKeys::kSpace) {
        return Edit::SpaceRefused;
    }
    // Folded as the keyboard capture folds it, so the key answers what was typed.
    const int64_t code = TypedKeys::Fold(typedCode);
    if (!Label(code)) {
        return Edit::NotAllowed;
    }
    // For example, with 'A' on key 3, assigning 'A' to key 5 sets key 3 to kNone and then key 5 to
    // 'A'.
    for (int64_t& held : keyAscii_) {
        if (held == code) {
            held = kNone;
        }
    }
    keyAscii_[static_cast<size_t>(index)] = code;
    return Edit::Assigned;
}

int64_t Table::Clear(int index) {
    if (!ValidIndex(index)) {
        return kNone;
    }
    const int64_t code = keyAscii_[static_cast<size_t>(index)];
    keyAscii_[static_cast<size_t>(index)] = kNone;
    return code;
}

Settings_Vars::KeyEquivMap Table::ToMap() const {
    Settings_Vars::KeyEquivMap map;
    for (int index = 0; index < kKeyCount; ++index) {
        const int64_t code = keyAscii_[static_cast<size_t>(index)];
        if (code != kNone) {
            map[code] = index;
        }
    }
    return map;
}

int Table::KeyWith(int64_t code) const {
    for (int index = 0; index < kKeyCount; ++index) {
        // The kNone test keeps a search for kNone from returning the first key without a
        // character.
        if (code != kNone && keyAscii_[static_cast<size_t>(index)] == code) {
            return index;
        }
    }
    return -1;
}

int64_t Table::Code(int index) const {
    return ValidIndex(index) ? keyAscii_[static_cast<size_t>(index)] : kNone;
}

std::string Table::LabelOf(int index) const {
    return Label(Code(index)).value_or(std::string{});
}

} // namespace KeyEquiv
