/*
 * Applies settings by name. kMembers pairs each saved name with a pointer to the global that holds
 * it, and Find searches it in order. The typed setters refuse a member that has no pointer of
 * their type. SetFromText parses the text for whichever pointer the member has, trying number,
 * then boolean, then integer, and otherwise storing it as text. "KEQU" bypasses the table and
 * rebuilds the keyboard map. No setter checks ranges, so CheckSettings must run after loading.
 */
#include "settings_apply.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "global_variables.h"
#include "numtext.h"
#include "settings_vars.h"

namespace Settings_Apply {

namespace {

using namespace Settings_Vars;

// In the order "Settings.txt" writes them.
// clang-format off
const Member kMembers[] = {
    {"BCLK", &bClickSnd},       {"N.XX", &bDecPer},       {"CLXM", &bDelDigit},      {"BEFX", &bEffSnd},
    {"FAST", &bFast},           {"HIGH", &bHilight},      {"ONKEY", &bOnKeyQuit},    {"PRGIN", &bPrgIns},
    {"SPEAK", &bSpeak},         {"TRACE", &bTrace},       {"DSEP", {}, {}, &decSep}, {"DATE", {}, {}, &fDate},
    {"FIXM", {}, {}, &fixMode}, {"VCLK", {}, &iClickVol}, {"BRGH", {}, &iDspBrth},   {"VEFX", {}, &iEffVol},
    {"DECS", {}, &nDecs},       {"NDIG", {}, &nDigits},
    {"WScale", {}, {}, {}, &Global_Variables::scrScale},
    {"WTape", &Global_Variables::bWinTape}, {"WStkFin", &Global_Variables::bWinMem},
};
// clang-format on

// "KEQU": pieces "code=index" joined by "//". The new table replaces the
// old one whole; a later piece for the same code wins. A piece whose
// numbers do not fit an integer is skipped.
void SetKeyEquivalents(std::string_view text) {
    // The map is built aside and installed only at the end, so keyAsciiEquiv never holds a
    // half-parsed map, and whoever still holds the old pointer keeps the old map.
    auto table = std::make_shared<KeyEquivMap>();
    std::size_t start = 0;
    // Each pass takes the text up to the next "//" or the end. When the last piece ends at the
    // size, start becomes size + 2 and the loop stops. For "48=0//49=1" the pieces are "48=0"
    // (start then 6) and "49=1" (end 10, start 12).
    while (start <= text.size() && !text.empty()) {
        const std::size_t end = std::min(text.find("//", start), text.size());
        const std::string_view piece = text.substr(start, end - start);
        const std::size_t equals = piece.find('=');
        const std::string_view codeText = piece.substr(0, equals);
        const std::string_view indexText =
            equals == std::string_view::npos ? std::string_view{} : piece.substr(equals + 1);
        const auto code = NumText::TextToInteger(codeText);
        // Only the text up to a second '=' counts as the index, so "5=3=7" maps 5 to 3. A piece
        // with no '=' hands the parser an empty index text.
        const auto index = NumText::TextToInteger(indexText.substr(0, indexText.find('=')));
        if (code && index) {
            (*table)[*code] = *index;
        }
        start = end + 2;
    }
    keyAsciiEquiv = std::move(table);
}

const Member* Find(std::string_view name) {
    for (const Member& member : kMembers) {
        if (member.name == name) {
            return &member;
        }
    }
    return nullptr;
}

bool OneOf(const std::string& value, std::initializer_list<std::string_view> allowed) {
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

} // namespace

std::span<const Member> Members() {
    return kMembers;
}

bool SetBoolean(std::string_view name, bool value) {
    const Member* member = Find(name);
    if (member == nullptr || member->boolean == nullptr) {
        return false;
    }
    *member->boolean = value;
    return true;
}

bool SetInteger(std::string_view name, int64_t value) {
    const Member* member = Find(name);
    if (member == nullptr || member->integer == nullptr) {
        return false;
    }
    *member->integer = value;
    return true;
}

bool SetText(std::string_view name, std::string_view value) {
    const Member* member = Find(name);
    if (member == nullptr || member->text == nullptr) {
        return false;
    }
    member->text->assign(value);
    return true;
}

bool SetFromText(std::string_view name, std::string_view value) {
    if (name == "KEQU") {
        SetKeyEquivalents(value);
        return true;
    }
    const Member* member = Find(name);
    if (member == nullptr) {
        return false;
    }
    // A number member must parse whole with from_chars as a double. An empty value, trailing text
    // such as "0.3x", or an out-of-range value refuses it.
    if (member->number != nullptr) {
        double number = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (value.empty() || error != std::errc{} || end != value.data() + value.size()) {
            return false;
        }
        *member->number = number;
        return true;
    }
    if (member->boolean != nullptr) {
        if (value != "true" && value != "false") {
            return false;
        }
        return SetBoolean(name, value == "true");
    }
    if (member->integer != nullptr) {
        // One leading '+' is stripped because from_chars accepts only a '-' sign, so "+12" stores
        // 12. A value beyond the int64 range fails with result_out_of_range.
        std::string_view digits = value.substr(value.starts_with('+') ? 1 : 0);
        int64_t number = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) {
            return false;
        }
        return SetInteger(name, number);
    }
    return SetText(name, value);
}

void CheckSettings() {
    if (!OneOf(decSep, {".", ","})) {
        decSep.assign(1, '.');
    }
    // The thousands separator is always derived from decSep, never read. By this point decSep is
    // "." or ",", so thSep becomes the other one; for example "," gives ".".
    thSep.assign(1, decSep == "." ? ',' : '.');
    if (!OneOf(fDate, {"D.MY", "Y.MD"})) {
        fDate = "M.DY";
    }
    if (!OneOf(fixMode, {"ALL", "SCI", "ENG"})) {
        fixMode = "FIX";
    }
    iClickVol = std::clamp<int64_t>(iClickVol, 0, 100);
    iEffVol = std::clamp<int64_t>(iEffVol, 0, 100);
    iDspBrth = std::clamp<int64_t>(iDspBrth, 0, 9);
    nDecs = std::clamp<int64_t>(nDecs, 0, 9);
    nDigits = std::clamp<int64_t>(nDigits, 10, 16);
}

} // namespace Settings_Apply
