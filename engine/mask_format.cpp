#include "mask_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace MaskFormat {

namespace {

// Enough for the 309 integer digits of the largest double and kMaxDecimals.
constexpr int kMaxDecimals = 60;
constexpr size_t kBufferSize = 512;

struct Section {
    std::string_view prefix;
    std::string_view suffix;
    int intZeros = 0; // integer digits always written
    bool grouped = false;
    bool point = false;
    int decZeros = 0;  // decimals always written
    int decPlaces = 0; // decimals at most
    bool scientific = false;
    bool expPlus = false;
    int expZeros = 0;
};

bool IsDigitPlace(char c) {
    return c == '0' || c == '#';
}

Section ParseSection(std::string_view s) {
    Section out;
    size_t i = 0;
    while (i < s.size() && !IsDigitPlace(s[i]) && s[i] != ',' && s[i] != '.') {
        ++i;
    }
    out.prefix = s.substr(0, i);
    for (; i < s.size() && (IsDigitPlace(s[i]) || s[i] == ','); ++i) {
        if (s[i] == '0') {
            ++out.intZeros;
        } else if (s[i] == ',') {
            out.grouped = true;
        }
    }
    if (i < s.size() && s[i] == '.') {
        out.point = true;
        for (++i; i < s.size() && IsDigitPlace(s[i]); ++i) {
            ++out.decPlaces;
            if (s[i] == '0') {
                out.decZeros = out.decPlaces;
            }
        }
    }
    if (i + 1 < s.size() && (s[i] == 'E' || s[i] == 'e') && (s[i + 1] == '+' || s[i + 1] == '-')) {
        out.scientific = true;
        out.expPlus = s[i + 1] == '+';
        for (i += 2; i < s.size() && IsDigitPlace(s[i]); ++i) {
            if (s[i] == '0') {
                ++out.expZeros;
            }
        }
    }
    out.suffix = s.substr(i);
    out.decPlaces = std::min(out.decPlaces, kMaxDecimals);
    out.decZeros = std::min(out.decZeros, kMaxDecimals);
    return out;
}

// True when mag (finite, above 0) lies exactly halfway between two
// neighbouring multiples of 10^q, i.e. 2 mag / 10^q is an odd whole number.
// With mag = m 2^e and m odd, that holds exactly when e + 1 = q and, for a
// positive q, 5^q divides m.
bool IsHalfway(double mag, int q) {
    int exp2 = 0;
    const double frac = std::frexp(mag, &exp2); // 0.5 <= frac < 1
    // frac 2^53 is a whole number below 2^53: exact and in range.
    auto m = static_cast<uint64_t>(std::ldexp(frac, 53));
    int e = exp2 - 53;
    while ((m & 1u) == 0) {
        m >>= 1;
        ++e;
    }
    if (e + 1 != q) {
        return false;
    }
    for (int i = 0; i < q; ++i) {
        if (m % 5 != 0) {
            return false;
        }
        m /= 5;
    }
    return true;
}

std::string ToChars(double mag, std::chars_format format, int precision) {
    std::array<char, kBufferSize> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), mag, format, precision);
    return std::string(buffer.data(), result.ptr);
}

int ExponentOf(std::string_view text) {
    const size_t mark = text.find('e');
    std::string_view digits = text.substr(mark + 1);
    const bool negative = digits.front() == '-';
    digits.remove_prefix(1); // to_chars always writes the exponent's sign
    int value = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return negative ? -value : value;
}

// Adds one unit at the last digit of a run of digits (a point is skipped).
// Returns false when the carry runs out of the front ("99" becomes "00").
bool Increment(std::string& digits) {
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (*it == '.') {
            continue;
        }
        if (*it != '9') {
            ++*it;
            return true;
        }
        *it = '0';
    }
    return false;
}

// A halfway value has exactly one digit more than the precision, a 5: it is
// cut there and the rest rounded up. (The next double up may lie past the
// next rounding step when doubles are far apart, so it cannot stand in.)
std::string RoundedAway(double mag, std::chars_format format, int precision) {
    const std::string exact = ToChars(mag, format, precision + 1);
    if (format == std::chars_format::fixed) {
        std::string digits = exact.substr(0, exact.size() - 1);
        if (precision == 0) {
            digits.pop_back(); // the point
        }
        if (!Increment(digits)) {
            digits.insert(0, 1, '1');
        }
        return digits;
    }
    const size_t mark = exact.find('e');
    std::string digits = exact.substr(0, 1) + exact.substr(2, mark - 3); // without point and the 5
    int exponent = ExponentOf(exact);
    if (!Increment(digits)) {
        digits.insert(0, 1, '1');
        digits.pop_back();
        ++exponent;
    }
    std::string out = digits.substr(0, 1);
    if (precision > 0) {
        out += '.';
        out += digits.substr(1);
    }
    out += exponent < 0 ? "e-" : "e+";
    const std::string power = std::to_string(std::abs(exponent));
    out.append(power.size() < 2 ? 1 : 0, '0');
    out += power;
    return out;
}

// to_chars rounds halfway cases to even; they are rounded away from zero.
std::string Rounded(double mag, std::chars_format format, int precision) {
    std::string text = ToChars(mag, format, precision);
    if (mag > 0) {
        const int q = format == std::chars_format::fixed ? -precision : ExponentOf(text) - precision;
        if (IsHalfway(mag, q)) {
            text = RoundedAway(mag, format, precision);
        }
    }
    return text;
}

std::string Grouped(std::string_view digits) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += kGroup;
        }
        out += digits[i];
    }
    return out;
}

std::string_view TrimDecimals(std::string_view decimals, int keepAtLeast) {
    size_t keep = decimals.size();
    while (keep > static_cast<size_t>(keepAtLeast) && decimals[keep - 1] == '0') {
        --keep;
    }
    return decimals.substr(0, keep);
}

std::string WriteFixed(double mag, const Section& s) {
    const std::string text = Rounded(mag, std::chars_format::fixed, s.decPlaces);
    const size_t dot = text.find('.');
    std::string_view whole = std::string_view(text).substr(0, dot);
    const std::string_view decimals =
        dot == std::string::npos ? std::string_view{} : std::string_view(text).substr(dot + 1);
    const size_t lead = whole.find_first_not_of('0');
    whole = lead == std::string_view::npos ? std::string_view{} : whole.substr(lead);
    std::string integer(static_cast<size_t>(std::max<int>(s.intZeros - static_cast<int>(whole.size()), 0)),
                        '0');
    integer += whole;
    std::string out = s.grouped ? Grouped(integer) : integer;
    if (s.point) {
        out += kDecimal;
        out += TrimDecimals(decimals, s.decZeros);
    }
    return out;
}

std::string WriteScientific(double mag, const Section& s) {
    const std::string text = Rounded(mag, std::chars_format::scientific, s.decPlaces);
    const size_t mark = text.find('e');
    std::string out(1, text[0]);
    if (s.point) {
        out += kDecimal;
        if (mark > 2) {
            out += TrimDecimals(std::string_view(text).substr(2, mark - 2), s.decZeros);
        }
    }
    const int exponent = ExponentOf(text);
    out += 'E';
    if (exponent < 0) {
        out += '-';
    } else if (s.expPlus) {
        out += '+';
    }
    std::array<char, 8> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), std::abs(exponent));
    const auto length = static_cast<int>(result.ptr - digits.data());
    out.append(static_cast<size_t>(std::max(s.expZeros - length, 0)), '0');
    out.append(digits.data(), result.ptr);
    return out;
}

} // namespace

std::string Format(double x, std::string_view mask) {
    std::array<std::string_view, 3> sections{};
    size_t count = 0;
    while (count < sections.size()) {
        const size_t cut = mask.find(';');
        sections[count++] = mask.substr(0, cut);
        if (cut == std::string_view::npos) {
            break;
        }
        mask.remove_prefix(cut + 1);
    }
    std::string_view chosen = sections[0];
    if (x < 0 && count >= 2) {
        chosen = sections[1];
    } else if (x == 0 && count >= 3) {
        chosen = sections[2];
    }
    const Section s = ParseSection(chosen);
    std::string out(s.prefix);
    const double mag = std::fabs(x);
    if (std::isnan(x)) {
        out += "nan";
    } else if (std::isinf(x)) {
        out += "inf";
    } else {
        out += s.scientific ? WriteScientific(mag, s) : WriteFixed(mag, s);
    }
    out += s.suffix;
    return out;
}

} // namespace MaskFormat
