// Setting the user's settings by the member names of "Settings.txt", with
// the corrections start-up makes once it has read them.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Settings_Apply {

// A setting saved under `name`: exactly one pointer is set, to the variable
// of the setting's type that holds it.
struct Member {
    std::string_view name;
    bool* boolean = nullptr;
    int64_t* integer = nullptr;
    std::string* text = nullptr;
    double* number = nullptr;
};

// Every setting saved by name but "KEQU", in the order "Settings.txt"
// writes them.
std::span<const Member> Members();

// Each stores the value as given into the setting saved under `name`, and
// returns false (changing nothing) when no setting of that type is saved
// under it. Ranges are CheckSettings' business.
bool SetBoolean(std::string_view name, bool value);
bool SetInteger(std::string_view name, int64_t value);
bool SetText(std::string_view name, std::string_view value);

// The same from a text: "true" or "false", a whole decimal number, or any
// text, by the setting's type; "WScale" takes a decimal number and "KEQU"
// its "code=index//code=index" text, which replaces the keyboard table
// whole. False for an unknown name or a value that is not of the setting's
// type.
bool SetFromText(std::string_view name, std::string_view value);

// Start-up's corrections after reading: an unknown decimal separator, date
// format or number format becomes ".", "M.DY" or "FIX"; the volumes are
// clamped to 0..100, brightness and decimals to 0..9, digits to 10..16; the
// thousands separator becomes "," after "." and "." after ",".
void CheckSettings();

} // namespace Settings_Apply
