#include "settings_apply.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "settings_vars.h"

namespace Settings_Apply {

namespace {

struct Member {
    std::string_view name;
    bool* boolean = nullptr;
    int64_t* integer = nullptr;
    std::string* text = nullptr;
};

using namespace Settings_Vars;

const Member kMembers[] = {
    {"BCLK", &bClickSnd},       {"N.XX", &bDecPer},       {"CLXM", &bDelDigit},      {"BEFX", &bEffSnd},
    {"FAST", &bFast},           {"HIGH", &bHilight},      {"ONKEY", &bOnKeyQuit},    {"PRGIN", &bPrgIns},
    {"SPEAK", &bSpeak},         {"TRACE", &bTrace},       {"DSEP", {}, {}, &decSep}, {"DATE", {}, {}, &fDate},
    {"FIXM", {}, {}, &fixMode}, {"VCLK", {}, &iClickVol}, {"BRGH", {}, &iDspBrth},   {"VEFX", {}, &iEffVol},
    {"DECS", {}, &nDecs},       {"NDIG", {}, &nDigits},
};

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
    const Member* member = Find(name);
    if (member == nullptr) {
        return false;
    }
    if (member->boolean != nullptr) {
        if (value != "true" && value != "false") {
            return false;
        }
        return SetBoolean(name, value == "true");
    }
    if (member->integer != nullptr) {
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
