/*
 * Reads program lines as key-code fields separated by "|" and turns them into two fixed-width
 * texts: the display's code columns through CodeColumns and the memory panel's column through
 * KeyCodeColumn. Both build on SplitColumns, which places one to three fields into the columns A,
 * B and C. PrgCodeEntry writes a step into Calculator::PrgLst at the line after prgLine and then
 * calls DisplayPrg, which rebuilds dspLine from that same shared pointer.
 */
#include "program.h"

#include <algorithm>

#include "calculator.h"
#include "global_methods.h"
#include "global_variables.h"
#include "keystroke_texts.h"

namespace ProgramLine {

// Each "|" ends a field, so "a||b" gives three fields with an empty middle one and a trailing "|"
// gives a trailing empty field. The views point into line, so line must outlive the result.
std::vector<std::string_view> Split(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = line.find('|', start);
        if (bar == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, bar - start));
        start = bar + 1;
    }
}

std::size_t Length(std::string_view field) {
    std::size_t count = 0;
    for (const char ch : field) {
        // Continuation bytes of a UTF-8 sequence do not start a character.
        if ((static_cast<unsigned char>(ch) & 0xC0U) != 0x80U) {
            ++count;
        }
    }
    return count;
}

bool AllDigits(std::string_view field) {
    return !field.empty() &&
           std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Leading zeros are skipped first, so "0005" has one significant digit and an all-zero field gives
// 0. Every remaining character is read as a digit, so callers pass fields that AllDigits accepts.
int64_t FieldValue(std::string_view field) {
    const auto start = field.find_first_not_of('0');
    if (start == std::string_view::npos) {
        return 0;
    }
    // At most nine significant digits reach the loop, so the value stays at or below 999,999,999
    // and cannot overflow.
    if (field.size() - start > 9) {
        return INT64_MAX;
    }
    int64_t value = 0;
    for (const char c : field.substr(start)) {
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string ThreeDigits(int64_t n) {
    const bool negative = n < 0;
    // The magnitude of INT64_MIN does not fit an int64; unsigned arithmetic
    // keeps every value exact.
    uint64_t magnitude = negative ? 0U - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    std::string digits;
    do {
        digits.insert(digits.begin(), static_cast<char>('0' + magnitude % 10U));
        magnitude /= 10U;
    } while (magnitude != 0U);
    // Short results are padded on the left before the sign is added: 7 gives "007" and -1 gives
    // "-001".
    if (digits.size() < 3) {
        digits.insert(0, 3 - digits.size(), '0');
    }
    return negative ? "-" + digits : digits;
}

namespace {

// A, B and C of a line: with three fields the fields themselves, with two
// fields B and C, otherwise (one field, or four and more) the whole line as C.
struct Columns {
    std::string_view a;
    std::string_view b;
    std::string_view c;
    std::size_t fieldCount = 0;
};

// The views in Columns point into line. With one field, or with four or more, a and b stay empty,
// so their Length is 0.
Columns SplitColumns(std::string_view line) {
    const auto fields = Split(line);
    Columns cols;
    cols.fieldCount = fields.size();
    if (fields.size() == 3) {
        cols.a = fields[0];
        cols.b = fields[1];
        cols.c = fields[2];
    } else if (fields.size() == 2) {
        cols.b = fields[0];
        cols.c = fields[1];
    } else {
        cols.c = line;
    }
    return cols;
}

std::string Join(std::initializer_list<std::string_view> parts) {
    std::string text;
    for (const auto part : parts) {
        text += part;
    }
    return text;
}

} // namespace

std::string CodeColumns(std::string_view line) {
    if (line.empty()) {
        return {};
    }
    const Columns cols = SplitColumns(line);
    const std::size_t lenA = Length(cols.a);
    const std::size_t lenB = Length(cols.b);
    const std::size_t lenC = Length(cols.c);
    // For "43|33|005", A is "43" and C has three characters, so the result is "43,33,005".
    // "44|10|3" falls through to the next branch but one and gives "44 10 3".
    if (lenA == 2 && lenC == 3) {
        return Join({cols.a, ",", cols.b, ",", cols.c});
    }
    if (lenA == 2 && lenC == 2) {
        return Join({cols.a, ",", cols.b, ", ", cols.c});
    }
    if (lenA == 2) {
        return Join({cols.a, " ", cols.b, " ", cols.c});
    }
    // For two fields, "42|11" gives "  42 11".
    if (lenB == 2) {
        return Join({"  ", cols.b, lenC == 2 ? " " : "  ", cols.c});
    }
    // For a single field, "20" gives "     20".
    return Join({lenC == 2 ? "     " : "      ", cols.c});
}

namespace {

std::string KeyCodeColumn(std::string_view line) {
    const Columns cols = SplitColumns(line);
    const std::size_t lenA = Length(cols.a);
    const std::size_t lenB = Length(cols.b);
    const std::size_t lenC = Length(cols.c);
    // The line is refused with the empty text when it is empty, has four or more fields, has A or
    // B longer than two characters, or has C empty or longer than three characters.
    if (line.empty() || cols.fieldCount >= 4 || lenA > 2 || lenB > 2 || lenC > 3 || lenC == 0) {
        return {};
    }
    // C is right-aligned in three characters, so "3" becomes "  3".
    const std::string alignedC = std::string(3 - lenC, ' ') + std::string(cols.c);
    if (lenA == 2 && lenB == 2) {
        return Join({cols.a, ",", cols.b, lenC == 1 ? " " : ",", alignedC});
    }
    if (lenA == 0 && lenB == 2) {
        // "42|11" gives "   42" + " " + " 11", which is "   42  11".
        return Join({"   ", cols.b, " ", alignedC});
    }
    // Every other accepted line shows only C. For example, "20" gives six spaces followed by "
    // 20".
    return "      " + alignedC;
}

} // namespace

} // namespace ProgramLine

namespace Calculator {

namespace {
constexpr int64_t kLastLine = kProgramLines - 1;
} // namespace

void PrgCodeEntry(const std::string& seq) {
    if (prgLine < 1) {
        PrgLst[0].clear();
        prgLine = 0;
    }
    ++prgLine;
    // On overflow the pointer is held at the last line, so the step already stored there is kept
    // and seq is dropped.
    if (prgLine > kLastLine) {
        prgLine = kLastLine;
        Global_Methods::RaiseError("ERROR: Program Memory Overflow", "Program Memory Full");
    } else {
        PrgLst[static_cast<std::size_t>(prgLine)] = seq;
    }
    bEdit = false;
    bUndo = false;
    parVal.clear();
    LastFn.clear();
    bLift = true;
    // Shows the new step, or after an overflow the last line again.
    DisplayPrg();
}

void DisplayPrg() {
    // An out-of-range pointer is reset to 0 before PrgLst is indexed.
    if (prgLine < 0 || prgLine > kLastLine) {
        prgLine = 0;
    }
    if (prgLine == 0) {
        dspLine = "+000";
        return;
    }
    const std::string& line = PrgLst[static_cast<std::size_t>(prgLine)];
    dspLine = "+" + ProgramLine::ThreeDigits(prgLine) + ",";
    if (line.empty()) {
        return;
    }
    dspLine += ProgramLine::CodeColumns(line);
    PrintText(CodeToKeySeq(line), dspLine);
}

} // namespace Calculator

namespace Global_Methods {

std::string PrgmDisplay(int64_t line) {
    if (line < 0 || line >= Calculator::kProgramLines) {
        line = 0;
    }
    return ProgramLine::KeyCodeColumn(Calculator::PrgLst[static_cast<std::size_t>(line)]);
}

} // namespace Global_Methods
