#include "entry.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "calculator.h"
#include "clear_keys.h"
#include "global_methods.h"
#include "numtext.h"
#include "settings_vars.h"

namespace Calculator {

namespace {

constexpr std::string_view kSigmaMarker = "49";
constexpr std::string_view kPointMarker = "48";
// "E", the exponent's sign and its two digits.
constexpr size_t kExponentLength = 4;

size_t DigitCells() {
    return static_cast<size_t>(Settings_Vars::DigitsInRange());
}

// Part of a text; empty where the text is too short (never throws).
std::string_view Slice(std::string_view text, size_t pos, size_t count) {
    return pos <= text.size() ? text.substr(pos, count) : std::string_view{};
}

// The sum marker survives the typing of a number; any other marker goes.
void ClearMarkerUnlessSigma() {
    if (LastFn != kSigmaMarker) {
        LastFn.clear();
    }
}

void TakeBufferValue() {
    Stk[1] = NumText::TextToNumber(editNum);
}

void Refuse() {
    Global_Methods::PlaySound(-1);
}

// Starts a new number, lifting the stack first when lift is enabled.
void BeginNumber(std::string_view buffer) {
    if (bLift) {
        LiftStack();
    }
    editNum = buffer;
    bEdit = true;
}

// Called by the keys that edit an open entry; a buffer emptied from outside
// reads as a lone "+".
void EnsureSign() {
    if (editNum.empty()) {
        editNum = "+";
    }
}

// The buffer's characters without its point: the sign and the digits.
size_t MantissaLength() {
    return editNum.size() - static_cast<size_t>(std::count(editNum.begin(), editNum.end(), '.'));
}

bool HasExponent() {
    return editNum.find('E') != std::string::npos;
}

// The leading number of an integer text, grouped by three with thSep;
// leading zeros drop out and no digit at all gives "0". Kept as text so
// that 16 typed digits show exactly.
std::string GroupedInteger(std::string_view integerText) {
    std::string digits;
    for (const char c : integerText) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    const size_t first = digits.find_first_not_of('0');
    digits = first == std::string::npos ? "0" : digits.substr(first);
    std::string grouped;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += Settings_Vars::thSep;
        }
        grouped += digits[i];
    }
    return grouped;
}

size_t DigitCount(std::string_view text) {
    return static_cast<size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }));
}

} // namespace

void Key0_9(int d) {
    if (d < 0 || d > 9) {
        Refuse();
        return;
    }
    const char digit = static_cast<char>('0' + d);
    if (!bEdit) {
        BeginNumber(std::string{'+', digit});
    } else {
        EnsureSign();
        const size_t e = editNum.find('E');
        if (e != std::string::npos) {
            if (editNum.size() != e + kExponentLength) {
                Refuse();
                return;
            }
            // The exponent keeps two digits: the older one falls out.
            editNum[e + 2] = editNum[e + 3];
            editNum[e + 3] = digit;
        } else if (MantissaLength() > DigitCells()) {
            Refuse();
            return;
        } else {
            editNum += digit;
        }
    }
    ClearMarkerUnlessSigma();
    TakeBufferValue();
    bLift = true;
    DisplayEdit();
}

void Key48() {
    if (!bEdit) {
        BeginNumber("+0.");
        if (LastFn != kSigmaMarker) {
            LastFn = kPointMarker;
        }
        TakeBufferValue();
        bLift = true;
    } else {
        EnsureSign();
        if (HasExponent() || editNum.find('.') != std::string::npos) {
            Refuse();
        } else {
            editNum += '.';
        }
    }
    DisplayEdit();
}

void Key26() {
    if (!bEdit) {
        BeginNumber("+1E+00");
        ClearMarkerUnlessSigma();
        TakeBufferValue();
        bLift = true;
        DisplayEdit();
        return;
    }
    EnsureSign();
    // The integer part, sign included, may take nDigits - 2 characters.
    const size_t integerLength = std::min(editNum.find('.'), editNum.size());
    if (HasExponent() || integerLength > DigitCells() - 2) {
        Refuse();
        return;
    }
    editNum += "E+00";
    DisplayEdit();
}

void Key16() {
    if (Stk[1] == 0.0) {
        return;
    }
    if (!bEdit) {
        Stk[1] = -Stk[1];
        PrintLine("[ CHS ]", Stk[1]);
        EndOfEditing();
        return;
    }
    EnsureSign();
    const size_t e = editNum.find('E');
    // An exponent takes the sign change; the mantissa's sign then stays.
    const size_t signAt = (e != std::string::npos && e + 1 < editNum.size()) ? e + 1 : 0;
    char& sign = editNum[signAt];
    if (sign == '+') {
        sign = '-';
    } else if (sign == '-') {
        sign = '+';
    }
    ClearMarkerUnlessSigma();
    TakeBufferValue();
    DisplayEdit();
}

void DelDigit() {
    if (!bEdit || editNum.size() < 2) {
        Key35();
        return;
    }
    UndoStack.push_back("DEL|" + editNum);
    bUndo = true;
    const size_t e = editNum.find('E');
    if (e == std::string::npos) {
        editNum.pop_back();
    } else if (editNum.size() != e + kExponentLength) {
        editNum.erase(e);
    } else if (editNum[e + 2] == '0' && editNum[e + 3] == '0') {
        // -00 first becomes +00; +00 goes with its "E".
        if (editNum[e + 1] == '-') {
            editNum[e + 1] = '+';
        } else {
            editNum.erase(e);
        }
    } else {
        editNum[e + 3] = editNum[e + 2];
        editNum[e + 2] = '0';
    }
    TakeBufferValue();
    DisplayEdit();
}

void DisplayEdit() {
    const std::string_view buffer = editNum;
    const bool negative = !buffer.empty() && buffer.front() == '-';
    // A positive buffer keeps its "+": it is counted below but draws no cell.
    std::string_view body = negative ? buffer.substr(1) : buffer;

    std::string_view exponentSign;
    std::string_view exponentDigits;
    const size_t e = body.find('E');
    const bool hasExponent = e != std::string_view::npos;
    if (hasExponent) {
        exponentSign = Slice(body, e + 1, 1);
        exponentDigits = Slice(body, e + 2, 2);
        body = body.substr(0, e);
    }

    const size_t point = body.find('.');
    const std::string_view integerText = body.substr(0, point);
    std::string_view decimals = point == std::string_view::npos ? std::string_view{} : body.substr(point + 1);

    const size_t cells = DigitCells();
    const size_t width = hasExponent ? cells - 3 : cells;
    const size_t count = integerText.size() + decimals.size();
    size_t blanks = count < width ? width - count : 0;

    const std::string grouped = GroupedInteger(integerText);
    if (hasExponent) {
        // Each shown digit, blank and exponent character takes a cell of
        // its own; the separators take none. When the typed mantissa needs
        // more cells than there are, blanks go first and then the last
        // decimals, so the exponent stays in view.
        size_t used =
            DigitCount(grouped) + decimals.size() + blanks + exponentSign.size() + exponentDigits.size();
        if (used > cells) {
            const size_t cut = std::min(blanks, used - cells);
            blanks -= cut;
            used -= cut;
        }
        if (used > cells) {
            decimals.remove_suffix(std::min(decimals.size(), used - cells));
        }
    }

    std::string line = negative ? "-" : " ";
    line += grouped;
    line += Settings_Vars::decSep;
    line += decimals;
    line.append(blanks, ' ');
    line += exponentSign;
    line += exponentDigits;
    dspLine = std::move(line);
}

} // namespace Calculator
