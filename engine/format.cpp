// The number formats FIX, SCI, ENG and ALL, and the layout of X on the
// display.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "calculator.h"
#include "global_methods.h"
#include "mask_format.h"
#include "numtext.h"
#include "settings_vars.h"

namespace {

// The display has a sign column and nDigits cells; "." and "," take none.
// Every count below is within 10..16 or 0..9 whatever a file assigned.
int Digits() {
    return static_cast<int>(Settings_Vars::DigitsInRange());
}
int Decs() {
    return static_cast<int>(Settings_Vars::DecsInRange());
}

// The separators written. A decSep other than "." or "," and a thSep equal
// to it would let the display read as another number (a grouping taken for
// the decimal point), so they fall back to the pair the settings allow.
struct Separators {
    std::string_view dec;
    std::string_view th;
};
Separators CurrentSeparators() {
    const std::string_view dec = Settings_Vars::decSep == "," ? "," : ".";
    const std::string_view other = dec == "." ? "," : ".";
    const std::string& th = Settings_Vars::thSep;
    return {dec, (th == "." || th == ",") && th != dec ? std::string_view(th) : other};
}

std::string Zeros(int count) {
    return std::string(static_cast<size_t>(std::max(count, 0)), '0');
}

// The formatter writes "." and ","; FIX and ALL convert both.
std::string ConvertAll(std::string_view text) {
    const Separators sep = CurrentSeparators();
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c == MaskFormat::kDecimal) {
            out += sep.dec;
        } else if (c == MaskFormat::kGroup) {
            out += sep.th;
        } else {
            out += c;
        }
    }
    return out;
}

// SCI and ENG have no grouping; only the first point is converted.
std::string ConvertDecimal(std::string text) {
    const Separators sep = CurrentSeparators();
    const size_t dot = text.find(MaskFormat::kDecimal);
    if (dot != std::string::npos) {
        text.replace(dot, 1, sep.dec);
    }
    return text;
}

// The whole number after the "E" of a scientific text.
int ExponentOf(std::string_view text) {
    const size_t mark = text.find('E');
    // Exponents of finite doubles lie within +-400: the conversion is safe.
    const auto value = NumText::TextToInteger(mark == std::string_view::npos ? "0" : text.substr(mark + 1));
    return static_cast<int>(std::clamp<int64_t>(value.value_or(0), -400, 400));
}

// The decimal exponent of a after rounding to nDigits significant digits.
int RoundedExponent(double a) {
    return ExponentOf(MaskFormat::Format(a, "0." + Zeros(Digits() - 1) + "E+000"));
}

// 9.999999E+99 at 10 digits: the largest value the display shows.
double OverflowValue() {
    return NumText::TextToNumber("9." + std::string(static_cast<size_t>(Digits() - 4), '9') + "E+99");
}

// The number of integer digits of a written with a mask: 0 for a whole
// part of 0, counted after the rounding at the mask's last decimal.
int IntegerDigits(double a, std::string_view mask) {
    const std::string text = MaskFormat::Format(a, mask);
    return static_cast<int>(std::min(text.find(MaskFormat::kDecimal), text.size()));
}

// FIX and ALL differ only in the mask's decimal places ("0" or "#").
std::string FormatFixed(double x, std::string_view countMask, char place) {
    const double a = std::fabs(x) + 1e-10; // 2.675, stored just below, shows as 2.68
    const int d = IntegerDigits(a, countMask);
    int n = Decs();
    if (Digits() < d + n) {
        n = std::max(Digits() - d, 0);
    }
    std::string mask = "#,###,###,###,###,##0.";
    mask.append(static_cast<size_t>(n), place);
    std::string text = MaskFormat::Format(a, mask);
    if (x < 0) {
        text.insert(0, 1, '-');
    }
    return ConvertAll(text);
}

std::string SciMask() {
    return "0." + Zeros(Digits() - 4) + "E+00";
}

std::string ExponentText(int e) {
    return MaskFormat::Format(e, "+00;-00;+00");
}

bool IsFormat(const std::string& p) {
    return p == "FIX" || p == "SCI" || p == "ENG" || p == "ALL";
}

// Display with the format p already settled (one of the four).
std::string DisplayAs(double x, const std::string& p) {
    double a = std::fabs(x);
    const int b = RoundedExponent(a);
    bool fallBack = false;
    if (b < -99) {
        fallBack = true;
        a = 0;
    } else if (b > 99) {
        a = OverflowValue();
        fallBack = true;
    } else if (b < -Decs() || b > Digits()) {
        fallBack = true;
    }
    std::string format = p;
    if (fallBack && (p == "FIX" || p == "ALL") && x != 0) {
        format = "SCI";
    }
    const double v = x < 0 ? -a : a;
    std::string text;
    if (format == "SCI") {
        text = Global_Methods::FormatSCI(v);
    } else if (format == "ENG") {
        text = Global_Methods::FormatENG(v);
    } else if (format == "ALL") {
        text = Global_Methods::FormatALL(v);
    } else {
        text = Global_Methods::FormatFIX(v);
    }
    if (text.empty() || text[0] != '-') {
        text.insert(0, 1, ' ');
    }
    return text;
}

// Infinity and NaN, which overflowing operations store, have no number
// form; any digits shown for them would read as a finite result. The text
// uses only letters the display can draw and is the same on the tape.
std::string NonFiniteText(double x) {
    return x < 0 ? "-Error" : " Error";
}

// The display text of a formatted number: the exponent's sign and digits
// at the right end without the "E", blanks in between.
std::string LayOut(const std::string& s) {
    const Separators sep = CurrentSeparators();
    const size_t e1 = s.find('E');
    const std::string m = s.substr(0, e1);
    std::string t;
    if (e1 != std::string::npos) {
        t = s.substr(e1 + 1, s.find('E', e1 + 1) - (e1 + 1));
    }
    const size_t d1 = m.find(sep.dec);
    const std::string i = m.substr(0, d1);
    std::string f;
    if (d1 != std::string::npos) {
        const size_t from = d1 + sep.dec.size();
        f = m.substr(from, m.find(sep.dec, from) - from);
    }
    size_t groups = 0;
    for (size_t at = i.find(sep.th); at != std::string::npos; at = i.find(sep.th, at + 1)) {
        ++groups;
    }
    const int c = static_cast<int>(i.size() - groups * sep.th.size() + f.size()) + 1;
    const int w = t.empty() ? Digits() + 1 : Digits() - 2;
    const int blanks = c < w ? std::min(w - c, 20) : 0;
    return i + std::string(sep.dec) + f + std::string(static_cast<size_t>(blanks), ' ') + t;
}

// The cells a display text takes: every character but the separators.
int Cells(std::string_view line) {
    return static_cast<int>(
        std::count_if(line.begin(), line.end(), [](char c) { return c != '.' && c != ','; }));
}

bool Fits(std::string_view line) {
    return Cells(line) <= Digits() + 1;
}

} // namespace

namespace Global_Methods {

std::string FormatFIX(double x) {
    return FormatFixed(x, "#.000000000", '0');
}

std::string FormatALL(double x) {
    return FormatFixed(x, "#.#########", '#');
}

std::string FormatSCI(double x) {
    const std::string text = MaskFormat::Format(std::fabs(x), SciMask());
    const size_t mark = text.find('E');
    std::string out = x < 0 ? "-" : "";
    out += text.substr(0, mark);
    out += 'E';
    out += ExponentText(ExponentOf(text));
    return ConvertDecimal(out);
}

std::string FormatENG(double x) {
    const std::string text = MaskFormat::Format(std::fabs(x), SciMask());
    double m = NumText::TextToNumber(text.substr(0, text.find('E')));
    int e = ExponentOf(text);
    int k = Digits() - 5;
    const int r = e % 3;
    if (r == 2 || r == -1) {
        m *= 100;
        e -= 2;
        k -= 2;
    } else if (r == 1 || r == -2) {
        m *= 10;
        e -= 1;
        k -= 1;
    }
    // The mantissa is rounded a second time here: 9.999999 at five
    // decimals becomes 10.00000.
    const std::string mantissa = MaskFormat::Format(m, "0." + Zeros(std::min(k, 10)));
    std::string out = x < 0 ? "-" : "";
    out += mantissa;
    out += 'E';
    out += ExponentText(e);
    return ConvertDecimal(out);
}

std::string Display(double x) {
    if (!std::isfinite(x)) {
        return NonFiniteText(x);
    }
    // An unknown format (only a file can give one) is FIX from here on, with
    // FIX's fall-backs, so no value is written with hundreds of digits.
    if (!IsFormat(Settings_Vars::fixMode)) {
        Settings_Vars::fixMode = "FIX";
    }
    return DisplayAs(x, Settings_Vars::fixMode);
}

DisplayFormat CurrentDisplayFormat() {
    return {Settings_Vars::fixMode, Settings_Vars::DigitsInRange(), Settings_Vars::DecsInRange(),
            Settings_Vars::decSep, Settings_Vars::thSep};
}

} // namespace Global_Methods

namespace Calculator {

void DisplayX() {
    const double x = Stk[1];
    if (!std::isfinite(x)) {
        std::string text = NonFiniteText(x);
        text.resize(std::max(text.size(), static_cast<size_t>(Digits() + 1)), ' ');
        dspLine = text;
        return;
    }
    std::string line = LayOut(Global_Methods::Display(x));
    // Digits past the last cell would not be drawn and the rest would read
    // as another number: show the value in scientific notation instead, or
    // as the largest value shown when it rounds to 1E+100 there.
    if (!Fits(line)) {
        line = LayOut(DisplayAs(x, "SCI"));
    }
    if (!Fits(line)) {
        line = LayOut(DisplayAs(x < 0 ? -OverflowValue() : OverflowValue(), "SCI"));
    }
    dspLine = line;
}

} // namespace Calculator
