/*
 * Turns typed character codes into panel keys. Fold maps control codes to Return, and KeyIndex
 * looks up the folded code and drops entries that name no key. KeyDown and KeyUp add the space-bar
 * speech and the sounds.
 */
#include "typed_keys.h"

#include "calculator.h"
#include "global_methods.h"
#include "global_variables.h"
#include "key_dispatcher.h"

namespace TypedKeys {

int64_t Fold(int64_t code) {
    // Tab (9), Backspace (8) and Return stay as they are, while LF (10) becomes 13.
    if ((code >= 0 && code < 8) || (code > 9 && code < 13)) {
        return 13;
    }
    return code;
}

std::optional<int64_t> KeyIndex(int64_t code, const Settings_Vars::KeyEquivMap& table) {
    const auto found = table.find(Fold(code));
    if (found == table.end() || KeyDispatch::CodeOfIndex(found->second) < 0) {
        return std::nullopt;
    }
    return found->second;
}

namespace {

std::optional<int64_t> Lookup(int64_t code) {
    // Copying the shared pointer keeps the map alive during the lookup even if keyAsciiEquiv is
    // replaced. No map means no key, plus the error sound.
    const auto table = Settings_Vars::keyAsciiEquiv;
    const auto index = table ? KeyIndex(code, *table) : std::nullopt;
    if (!index) {
        Global_Methods::PlaySound(-1);
    }
    return index;
}

} // namespace

std::optional<Key> KeyDown(int64_t code) {
    if (code == kSpace) {
        Global_Variables::objSystem->Speak(Global_Methods::Display(Calculator::Stk[1]));
        return std::nullopt;
    }
    const auto index = Lookup(code);
    if (!index) {
        return std::nullopt;
    }
    return Key{*index, KeyDispatch::RepeatsWhenHeld(KeyDispatch::CodeOfIndex(*index))};
}

std::optional<int64_t> KeyUp(int64_t code) {
    Global_Methods::PlaySound(1);
    if (code == kSpace) {
        return std::nullopt;
    }
    return Lookup(code);
}

} // namespace TypedKeys
