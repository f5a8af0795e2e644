/*
 * Turns the code of a recorded program line into the bracketed key legends that produced it.
 * CodeToKeySeq splits the code into fields and picks a form by their count. One field is a digit
 * or a plain key, and two are a prefix (42 f, 43 g, 44 STO, 45 RCL) followed by a key. With three
 * fields, the first two become one number k, which selects a GTO, point, register-arithmetic or
 * RCL g form. Each form looks up its last field in a constant table of code and text pairs, and a
 * code missing from a table gives the empty text.
 */
#include "keystroke_texts.h"

#include <cstdint>
#include <optional>
#include <span>

#include "numtext.h"
#include "program.h"

namespace Calculator {

namespace {

// One table row: a key's numeric code and its listed text. When two rows share a code, Find
// returns the first.
struct KeyText {
    int64_t code;
    std::string_view text;
};

constexpr KeyText kPlainKeys[] = {
    {10, "[ ÷ ]"},   {11, "[ n ]"},     {12, "[ i ]"},   {13, "[ PV ]"},  {14, "[ PMT ]"}, {15, "[ FV ]"},
    {16, "[ CHS ]"}, {20, "[ x ]"},     {21, "[ y^x ]"}, {22, "[ 1/x ]"}, {23, "[ %T ]"},  {24, "[ ∆% ]"},
    {25, "[ % ]"},   {26, "[ EXX ]"},   {30, "[ - ]"},   {31, "[ R/S ]"}, {33, "[ R↓ ]"},  {34, "[ X⇄Y ]"},
    {35, "[ CLX ]"}, {36, "[ ENTER ]"}, {40, "[ + ]"},   {48, "[ • ]"},   {49, "[ ∑+ ]"},
};

// f followed by the point runs SCI; it is recorded like any f form, so its
// line needs a text although the f legends have none for it.
constexpr KeyText kFKeys[] = {
    {11, "[ f ] [ AMORT ]"},   {12, "[ f ] [ INT ]"},       {13, "[ f ] [ NPV ]"},
    {14, "[ f ] [ RND ]"},     {15, "[ f ] [ IRR ]"},       {16, "[ f ] [ RPN ]"},
    {21, "[ f ] [ PRICE ]"},   {22, "[ f ] [ YTM ]"},       {23, "[ f ] [ SL ]"},
    {24, "[ f ] [ SOYD ]"},    {25, "[ f ] [ DB ]"},        {26, "[ f ] [ ALG ]"},
    {32, "[ f ] [ clear ∑ ]"}, {34, "[ f ] [ clear FIN ]"}, {35, "[ f ] [ clear REG ]"},
    {48, "[ f ] [ • ]"},
};

constexpr KeyText kGKeys[] = {
    {0, "[ g ] [ ẍ ]"},     {1, "[ g ] [ ẋ,r ]"},   {2, "[ g ] [ ẏ,r ]"},   {3, "[ g ] [ n! ]"},
    {4, "[ g ] [ D.MY ]"},  {5, "[ g ] [ M.DY ]"},  {6, "[ g ] [ ẋ,w ]"},   {7, "[ g ] [ BEG ]"},
    {8, "[ g ] [ END ]"},   {11, "[ g ] [ 12x ]"},  {12, "[ g ] [ 12÷ ]"},  {13, "[ g ] [ CFo ]"},
    {14, "[ g ] [ CFj ]"},  {15, "[ g ] [ Nj ]"},   {16, "[ g ] [ DATE ]"}, {20, "[ g ] [ x² ]"},
    {21, "[ g ] [ √x ]"},   {22, "[ g ] [ eˣ ]"},   {23, "[ g ] [ LN ]"},   {24, "[ g ] [ FRAC ]"},
    {25, "[ g ] [ INTG ]"}, {26, "[ g ] [ ∆DYS ]"}, {31, "[ g ] [ PSE ]"},  {34, "[ g ] [ X<Y? ]"},
    {35, "[ g ] [ X=0? ]"}, {36, "[ g ] [ LSTX ]"}, {40, "[ g ] [ LSTX ]"}, {44, "[ g ] [ ( ]"},
    {45, "[ g ] [ ) ]"},    {48, "[ g ] [ s ]"},    {49, "[ g ] [ ∑- ]"},
};

constexpr KeyText kStoKeys[] = {
    {11, "[ STO ] [ n ]"},   {12, "[ STO ] [ i ]"},  {13, "[ STO ] [ PV ]"},
    {14, "[ STO ] [ PMT ]"}, {15, "[ STO ] [ FV ]"}, {26, "[ STO ] [ EXX ]"},
};

constexpr KeyText kRclKeys[] = {
    {11, "[ RCL ] [ n ]"},   {12, "[ RCL ] [ i ]"},  {13, "[ RCL ] [ PV ]"},
    {14, "[ RCL ] [ PMT ]"}, {15, "[ RCL ] [ FV ]"}, {49, "[ RCL ] [ ∑+ ]"},
};

constexpr KeyText kRclGKeys[] = {
    {11, "[ RCL ] [ g ] [ 12x ]"}, {12, "[ RCL ] [ g ] [ 12÷ ]"}, {13, "[ RCL ] [ g ] [ CFo ]"},
    {14, "[ RCL ] [ g ] [ CFj ]"}, {15, "[ RCL ] [ g ] [ Nj ]"},  {31, "[ RCL ] [ g ] [ R/S ]"},
};

// Register arithmetic, keyed by first field × 100 + second field.
constexpr KeyText kOperatorPrefixes[] = {
    {4410, "[ STO ] [ ÷ ] "}, {4420, "[ STO ] [ x ] "}, {4421, "[ STO ] [ ^ ] "}, {4430, "[ STO ] [ - ] "},
    {4440, "[ STO ] [ + ] "}, {4510, "[ RCL ] [ ÷ ] "}, {4520, "[ RCL ] [ x ] "}, {4521, "[ RCL ] [ ^ ] "},
    {4530, "[ RCL ] [ - ] "}, {4540, "[ RCL ] [ + ] "},
};

// The three-field forms that ThreeFields checks by k = first × 100 + second: 43 33 is g GTO, 44 48
// and 45 48 are STO and RCL with the point, and 45 43 is RCL g.
constexpr int64_t kGotoKeys = 4333;
constexpr int64_t kStoPoint = 4448;
constexpr int64_t kRclPoint = 4548;
constexpr int64_t kRclG = 4543;
// Field numbers beyond this cannot name a key; the bound keeps k exact.
constexpr int64_t kFieldLimit = 1'000'000;

// A linear search. A code that is absent (its text held no integer) finds nothing, as does a code
// that no row has.
std::optional<std::string_view> Find(std::span<const KeyText> table, std::optional<int64_t> code) {
    if (code) {
        for (const auto& entry : table) {
            if (entry.code == *code) {
                return entry.text;
            }
        }
    }
    return std::nullopt;
}

// Like Find, except that a miss becomes the empty string, which is how an unknown key ends up with
// no text.
std::string FromTable(std::span<const KeyText> table, std::optional<int64_t> code) {
    return std::string(Find(table, code).value_or(std::string_view{}));
}

bool InRange(std::optional<int64_t> value, int64_t low, int64_t high) {
    return value && *value >= low && *value <= high;
}

bool IsFinancialRegister(std::optional<int64_t> value) {
    return InRange(value, 11, 15);
}

std::string Concat(std::string_view head, std::string_view tail) {
    std::string text(head);
    text += tail;
    return text;
}

// A lone digit from 0 to 9 is written as typed inside brackets, so "7" gives "[ 7 ]". Any other
// number must be a plain key code, such as 36 for "[ ENTER ]".
std::string OneField(std::string_view field) {
    const auto c = NumText::TextToInteger(field);
    if (InRange(c, 0, 9)) {
        return Concat(Concat("[ ", field), " ]");
    }
    return FromTable(kPlainKeys, c);
}

// The prefix is matched as text, so only the exact fields 42 to 45 select a table. f and RCL write
// a digit from 0 to 9 after the prefix, and STO does so for 0 to 10. Other codes go to the
// prefix's table, and g has no digit form.
std::string TwoFields(std::string_view prefix, std::string_view field) {
    const auto c = NumText::TextToInteger(field);
    if (prefix == "42") {
        return InRange(c, 0, 9) ? Concat("[ f ] ", field) : FromTable(kFKeys, c);
    }
    if (prefix == "43") {
        return FromTable(kGKeys, c);
    }
    if (prefix == "44") {
        return InRange(c, 0, 10) ? Concat("[ STO ] ", field) : FromTable(kStoKeys, c);
    }
    if (prefix == "45") {
        return InRange(c, 0, 9) ? Concat("[ RCL ] ", field) : FromTable(kRclKeys, c);
    }
    return {};
}

// STO . d and RCL . d reach register R.d, listed as register 1d. After the
// point the keys also record a financial register (STO . n stores into n),
// which is listed with the point and the register's legend.
std::string PointForm(std::string_view prefix, std::string_view field) {
    // Example: STO . 3 gives "[ STO ] 13", while STO . 12 gives "[ STO ] [ • ] [ i ]".
    const auto c = NumText::TextToInteger(field);
    if (IsFinancialRegister(c)) {
        return Concat(Concat(prefix, "[ • ] "), FromTable(kPlainKeys, c));
    }
    return Concat(Concat(prefix, "1"), field);
}

std::string ThreeFields(std::string_view code, const std::vector<std::string_view>& fields) {
    const auto first = NumText::TextToInteger(fields[0]);
    const auto second = NumText::TextToInteger(fields[1]);
    // Both fields are held within ±10^6 before k is formed, so k stays far inside the int64 range
    // (at most about 1.01 × 10^8). A field outside that bound, or one that is not a number,
    // returns the line unchanged.
    if (!InRange(first, -kFieldLimit, kFieldLimit) || !InRange(second, -kFieldLimit, kFieldLimit)) {
        return std::string(code);
    }
    // Example: fields 44 10 12 give k = 4410 and the prefix "[ STO ] [ ÷ ] ". The last field, 12,
    // is a financial register, so the result is "[ STO ] [ ÷ ] [ i ]".
    const int64_t k = *first * 100 + *second;
    const std::string_view field = fields[2];
    const auto c = NumText::TextToInteger(field);
    if (k == kGotoKeys) {
        return Concat("[ g ] [ GTO ] ", field);
    }
    if (k == kStoPoint) {
        return PointForm("[ STO ] ", field);
    }
    if (k == kRclPoint) {
        return PointForm("[ RCL ] ", field);
    }
    // A digit register is written as typed and a financial register by its legend. Any other last
    // field gives the empty text, not the code.
    if (const auto prefix = Find(kOperatorPrefixes, k)) {
        if (InRange(c, 0, 9)) {
            return Concat(*prefix, field);
        }
        if (IsFinancialRegister(c)) {
            return Concat(*prefix, FromTable(kPlainKeys, c));
        }
        return {};
    }
    if (k == kRclG) {
        // RCL g followed by a digit recalls the register (the g is dropped).
        if (InRange(c, 0, 9)) {
            return Concat("[ RCL ] [ g ] ", field);
        }
        return FromTable(kRclGKeys, c);
    }
    return std::string(code);
}

} // namespace

// An empty code gives the empty text before Split is reached.
std::string CodeToKeySeq(std::string_view code) {
    if (code.empty()) {
        return {};
    }
    const auto fields = ProgramLine::Split(code);
    switch (fields.size()) {
    case 1:
        return OneField(fields[0]);
    case 2:
        return TwoFields(fields[0], fields[1]);
    case 3:
        return ThreeFields(code, fields);
    default:
        return std::string(code);
    }
}

} // namespace Calculator
