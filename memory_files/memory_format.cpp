/*
 * Turns a Snapshot of the calculator's globals into the memory file's one-line JSON text, and
 * copies a Snapshot back into those globals. Capture copies the whole state out, and WriteMemory
 * builds one nested ObjectText per chosen group from NumberText and QuotedText. QuotedText walks
 * the bytes with DecodeAt and re-encodes each code point, escaping those WrittenAsEscape lists.
 * Apply copies stack, financial, register and program values as they are, and only the settings
 * pass through the settings corrections.
 */
#include "memory_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include "engine/settings_apply.h"
#include "engine/settings_vars.h"
#include "engine/tvm_brain.h"
#include "toolkit/json_escape.h"

namespace MemoryFile {

namespace {

// The characters a reader could not see or would take for a line break.
bool WrittenAsEscape(char32_t c) {
    // Tested on decoded code points, after JsonEscape::Named has had its turn. U+FFFD lies in the
    // last range, so a replaced ill-formed byte is written as an escape rather than as raw UTF-8.
    return c < 0x20 || c == 0x7F || c == 0xAD || (c >= 0x600 && c <= 0x604) || c == 0x70F || c == 0x17B4 ||
           c == 0x17B5 || (c >= 0x200C && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
           (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFF);
}

constexpr char32_t kReplacement = 0xFFFD;

// The code point that starts at text[at], and its length in bytes; an
// ill-formed sequence (overlong, surrogate, beyond U+10FFFF, cut short)
// gives U+FFFD for its first byte.
char32_t DecodeAt(const std::string& text, std::size_t at, std::size_t& length) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(at);
    // Every failure returns with length still 1, so the caller steps past only the lead byte and
    // tries the next byte as a fresh start.
    length = 1;
    if (lead < 0x80) {
        return lead;
    }
    // Continuation bytes after the lead, the lead's payload, and the least
    // code point that needs this many bytes.
    std::size_t extra = 0;
    char32_t c = 0;
    char32_t least = 0;
    // The lead's top bits give the length: 110xxxxx is two bytes, 1110xxxx three and 11110xxx
    // four. A stray continuation byte (10xxxxxx), or a lead of 0xF8 and up, falls to the else.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        c = lead & 0x1Fu;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        c = lead & 0x0Fu;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        c = lead & 0x07u;
        least = 0x10000;
    } else {
        return kReplacement;
    }
    // The last continuation byte sits at at + extra, which must lie inside text. A two-byte lead
    // as the final byte has at + 1 == size, so it counts as cut short.
    if (at + extra >= text.size()) {
        return kReplacement;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80) {
            return kReplacement;
        }
        c = (c << 6) | (byte(at + k) & 0x3Fu);
    }
    // Catches overlong forms (0xC0 0x80 decodes to 0, below 0x80), surrogates, and four-byte leads
    // up to 0xF7 that reach past U+10FFFF.
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return kReplacement;
    }
    length = extra + 1;
    return c;
}

// The inverse of DecodeAt for the code points it returns; for example, U+00E9 gives 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Builds one JSON object: members in the order they are added.
class ObjectText {
  public:
    // The first member opens the brace and each later one adds a comma. valueText goes in
    // unquoted, so a nested object is added as another ObjectText's Close(). Duplicate names are
    // not checked.
    void Add(const std::string& name, const std::string& valueText) {
        text_ += text_.empty() ? "{" : ",";
        text_ += QuotedText(name);
        text_ += ':';
        text_ += valueText;
    }
    void AddNumber(const std::string& name, double value) { Add(name, NumberText(value)); }
    void AddInteger(const std::string& name, int64_t value) { Add(name, std::to_string(value)); }
    void AddBoolean(const std::string& name, bool value) { Add(name, value ? "true" : "false"); }
    void AddText(const std::string& name, const std::string& value) { Add(name, QuotedText(value)); }
    std::string Close() const { return text_.empty() ? "{}" : text_ + "}"; }

  private:
    std::string text_;
};

} // namespace

// For example, j = 7 gives "R07". A j of 100 or more widens the text and still fits the buffer.
std::string RegisterMember(char letter, int j) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%c%02d", letter, j);
    return buffer;
}

std::string LineMember(int j) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%03d", j);
    return buffer;
}

// NaN has no JSON form, so it is written as 0.0. An infinity is clamped first and then formatted
// like any finite value.
std::string NumberText(double value) {
    if (std::isnan(value)) {
        return "0.0";
    }
    if (std::isinf(value)) {
        value = std::copysign(std::numeric_limits<double>::max(), value);
    }
    // The shortest digits that read back as the same double, however many
    // decimals they take (the smallest double needs 324). From 1e16 on
    // every double is whole, and its shortest digits are padded with zeros
    // rather than spelled out in full binary precision (1e300 is a one and
    // 300 zeros).
    char buffer[400];
    std::string text;
    // For example, 1e16 formats as "1e+16". Dropping the point leaves "1", so digits is 1 and the
    // exponent 16, and 16 zeros are appended to give "10000000000000000.0". A leading minus stays
    // in text but is not counted as a digit.
    if (std::fabs(value) >= 1e16) {
        const auto result =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
        const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
        const std::size_t e = scientific.find('e');
        for (const char c : scientific.substr(0, e)) {
            if (c != '.') {
                text += c;
            }
        }
        const std::size_t digits = text.size() - (value < 0 ? 1 : 0);
        const std::size_t exponent =
            static_cast<std::size_t>(std::stoi(std::string(scientific.substr(e + 1))));
        text.append(exponent + 1 - digits, '0');
        text += ".0";
    } else {
        // Gives the shortest round-trip digits with no exponent. A whole value such as 3.0 comes
        // back as "3" and gets ".0" added, and -0.0 keeps its minus as "-0.0".
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        text.assign(buffer, result.ptr);
        if (text.find('.') == std::string::npos) {
            text += ".0";
        }
    }
    const std::size_t point = text.find('.');
    std::size_t end = text.size();
    // Stops two places past the point, so at least one decimal always remains.
    while (end > point + 2 && text[end - 1] == '0') {
        --end;
    }
    text.resize(end);
    return text;
}

// Each step decodes one code point and picks its form: the named escape when JsonEscape::Named
// gives one, JsonEscape::Unicode for WrittenAsEscape, and otherwise the code point re-encoded as
// UTF-8.
std::string QuotedText(const std::string& text) {
    std::string out = "\"";
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t length = 1;
        const char32_t c = DecodeAt(text, at, length);
        at += length;
        if (const std::string_view named = JsonEscape::Named(c); !named.empty()) {
            out += named;
        } else if (WrittenAsEscape(c)) {
            out += JsonEscape::Unicode(c);
        } else {
            AppendUtf8(out, c);
        }
    }
    out += '"';
    return out;
}

// Copies every group whatever will be saved, so one Snapshot serves any choice of groups.
Snapshot Capture() {
    Snapshot s;
    s.stk = Calculator::Stk;
    const TvmBrain& tvm = *Calculator::Fin;
    s.fin = {tvm.N, tvm.xI, tvm.PV, tvm.PMT, tvm.FV, tvm.Begin, tvm.Odd, tvm.Group};
    s.reg = Calculator::StoReg;
    s.counts = Calculator::Nj;
    s.program = Calculator::PrgLst;
    s.prgLine = Calculator::prgLine;
    s.sett = {Settings_Vars::bDecPer, Settings_Vars::fDate, Settings_Vars::fixMode, Settings_Vars::nDecs,
              Settings_Vars::nDigits};
    return s;
}

void Apply(const Snapshot& s, const Groups& groups) {
    if (groups.stk) {
        Calculator::Stk = s.stk;
    }
    if (groups.fin) {
        TvmBrain& tvm = *Calculator::Fin;
        tvm.N = s.fin.n;
        tvm.xI = s.fin.i;
        tvm.PV = s.fin.pv;
        tvm.PMT = s.fin.pmt;
        tvm.FV = s.fin.fv;
        tvm.Begin = s.fin.begin;
        tvm.Odd = s.fin.odd;
        tvm.Group = s.fin.group;
    }
    if (groups.reg) {
        Calculator::StoReg = s.reg;
        Calculator::Nj = s.counts;
    }
    if (groups.prg) {
        Calculator::PrgLst = s.program;
        Calculator::prgLine = 0;
    }
    if (groups.sett) {
        Settings_Apply::SetBoolean("N.XX", s.sett.decPer);
        Settings_Apply::SetText("DATE", s.sett.date);
        Settings_Apply::SetText("FIXM", s.sett.fixMode);
        Settings_Apply::SetInteger("DECS", s.sett.decs);
        Settings_Apply::SetInteger("NDIG", s.sett.digits);
        Settings_Apply::CheckSettings();
    }
}

// With no group chosen, the file holds the three identification texts alone.
std::string WriteMemory(const Snapshot& s, const Groups& groups) {
    ObjectText file;
    file.AddText("ID", "Q7N");
    file.AddText("TYPE", "MEMORY");
    file.AddText("LOGIC", "RPN");
    if (groups.stk) {
        ObjectText stk;
        // Cells 1 to 4 are X to T and cell 0 is LAST X, so LX is written last although it is the
        // first cell.
        stk.AddNumber("X", s.stk[1]);
        stk.AddNumber("Y", s.stk[2]);
        stk.AddNumber("Z", s.stk[3]);
        stk.AddNumber("T", s.stk[4]);
        stk.AddNumber("LX", s.stk[0]);
        file.Add("STK", stk.Close());
    }
    if (groups.fin) {
        ObjectText fin;
        fin.AddNumber("N", s.fin.n);
        fin.AddNumber("I", s.fin.i);
        fin.AddNumber("PV", s.fin.pv);
        fin.AddNumber("PMT", s.fin.pmt);
        fin.AddNumber("FV", s.fin.fv);
        fin.AddBoolean("BEG", s.fin.begin);
        fin.AddBoolean("ODD", s.fin.odd);
        fin.AddInteger("GRP", s.fin.group);
        file.Add("FIN", fin.Close());
    }
    if (groups.reg) {
        ObjectText reg;
        for (int j = 0; j < Calculator::kRegisters; ++j) {
            reg.AddNumber(RegisterMember('R', j), s.reg[static_cast<std::size_t>(j)]);
            reg.AddInteger(RegisterMember('N', j), s.counts[static_cast<std::size_t>(j)]);
        }
        file.Add("REG", reg.Close());
    }
    if (groups.prg) {
        ObjectText prg;
        for (int j = 0; j < Calculator::kProgramLines; ++j) {
            const std::string& line = s.program[static_cast<std::size_t>(j)];
            // Empty lines are left out, and ReadProgram turns a missing line back into an empty
            // one.
            if (!line.empty()) {
                prg.AddText(LineMember(j), line);
            }
        }
        file.Add("PRG", prg.Close());
    }
    if (groups.sett) {
        ObjectText sett;
        sett.AddBoolean("NXX", s.sett.decPer);
        sett.AddText("DATE", s.sett.date);
        sett.AddText("FIXM", s.sett.fixMode);
        sett.AddInteger("DECS", s.sett.decs);
        sett.AddInteger("NDIG", s.sett.digits);
        file.Add("SETT", sett.Close());
    }
    return file.Close();
}

} // namespace MemoryFile
