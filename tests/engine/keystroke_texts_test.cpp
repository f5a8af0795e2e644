/*
 * Checks CodeToKeySeq, which turns a stored key code (one to three fields joined by '|') into the
 * keystroke text printed for a program line. Five tables of TextCase rows cover plain keys, the f
 * and g prefixes, STO and RCL, and the three-field forms, and ExpectTexts walks each one. Two
 * sweep tests then build the recordable sequences, first from a written list and then by passing a
 * brute-force candidate set through IsRecordable, and require a text for each. An empty expected
 * text marks a code that has no listing form.
 */
#include <string>
#include <vector>

#include "engine/keyboard.h"
#include "engine/keystroke_texts.h"
#include "support/engine_fixture.h"

using Calculator::CodeToKeySeq;

namespace {

// One expectation: rule names the case in the failure trace, code is the argument passed to
// CodeToKeySeq, and text is the exact string expected back, or empty when the code has no listing.
struct TextCase {
    const char* rule;
    const char* code;
    const char* text;
};

// Single-field codes. A known key gives "[ label ]", but digits keep the field's own spelling:
// "05" prints as "05", and "abc", which reads as the digit 0, prints as "abc". Unknown keys such
// as 50, negatives, values beyond any integer and the empty code all give the empty text.
const TextCase kPlainKeys[] = {
    {"digit", "7", "[ 7 ]"},
    {"digit 0", "0", "[ 0 ]"},
    {"digit written with a leading zero keeps its text", "05", "[ 05 ]"},
    {"÷", "10", "[ ÷ ]"},
    {"n", "11", "[ n ]"},
    {"i", "12", "[ i ]"},
    {"PV", "13", "[ PV ]"},
    {"PMT", "14", "[ PMT ]"},
    {"FV", "15", "[ FV ]"},
    {"CHS", "16", "[ CHS ]"},
    {"× is written x", "20", "[ x ]"},
    {"y^x", "21", "[ y^x ]"},
    {"1/x", "22", "[ 1/x ]"},
    {"%T", "23", "[ %T ]"},
    {"∆%", "24", "[ ∆% ]"},
    {"%", "25", "[ % ]"},
    {"EEX is written EXX", "26", "[ EXX ]"},
    {"−", "30", "[ - ]"},
    {"R/S", "31", "[ R/S ]"},
    {"SST is never stored", "32", ""},
    {"R↓", "33", "[ R↓ ]"},
    {"x⇄y", "34", "[ X⇄Y ]"},
    {"CLX", "35", "[ CLX ]"},
    {"ENTER", "36", "[ ENTER ]"},
    {"+", "40", "[ + ]"},
    {"point", "48", "[ • ]"},
    {"Σ+", "49", "[ ∑+ ]"},
    {"unknown key", "50", ""},
    {"negative number", "-5", ""},
    {"text without a number reads as 0, a digit", "abc", "[ abc ]"},
    {"number beyond any integer", "1e300", ""},
    {"empty code", "", ""},
};

// Codes with first field 42 give the f forms. A digit in the second field prints bare after "[ f
// ]", as for FIX 3, and keys with an f form print bracketed. 20 has no f form and gives empty.
const TextCase kFKeys[] = {
    {"FIX digit", "42|3", "[ f ] 3"},
    {"FIX 0", "42|0", "[ f ] 0"},
    {"AMORT", "42|11", "[ f ] [ AMORT ]"},
    {"INT", "42|12", "[ f ] [ INT ]"},
    {"NPV", "42|13", "[ f ] [ NPV ]"},
    {"RND", "42|14", "[ f ] [ RND ]"},
    {"IRR", "42|15", "[ f ] [ IRR ]"},
    {"RPN", "42|16", "[ f ] [ RPN ]"},
    {"PRICE", "42|21", "[ f ] [ PRICE ]"},
    {"YTM", "42|22", "[ f ] [ YTM ]"},
    {"SL", "42|23", "[ f ] [ SL ]"},
    {"SOYD", "42|24", "[ f ] [ SOYD ]"},
    {"DB", "42|25", "[ f ] [ DB ]"},
    {"ALG", "42|26", "[ f ] [ ALG ]"},
    {"CLEAR Σ", "42|32", "[ f ] [ clear ∑ ]"},
    {"CLEAR FIN", "42|34", "[ f ] [ clear FIN ]"},
    {"CLEAR REG", "42|35", "[ f ] [ clear REG ]"},
    {"f point (SCI) is recorded and listed", "42|48", "[ f ] [ • ]"},
    {"f with a key it has no form for", "42|20", ""},
};

// Codes with first field 43 give the g forms. Unlike the f table, the digits 0 to 8 here are
// bracketed functions and not bare digits. 9 gives empty. Both 36 and 40 give the same LSTX text.
const TextCase kGKeys[] = {
    {"mean", "43|0", "[ g ] [ ẍ ]"},
    {"x estimate", "43|1", "[ g ] [ ẋ,r ]"},
    {"y estimate", "43|2", "[ g ] [ ẏ,r ]"},
    {"n!", "43|3", "[ g ] [ n! ]"},
    {"D.MY", "43|4", "[ g ] [ D.MY ]"},
    {"M.DY", "43|5", "[ g ] [ M.DY ]"},
    {"weighted mean", "43|6", "[ g ] [ ẋ,w ]"},
    {"BEG", "43|7", "[ g ] [ BEG ]"},
    {"END", "43|8", "[ g ] [ END ]"},
    {"MEM is never stored", "43|9", ""},
    {"12×", "43|11", "[ g ] [ 12x ]"},
    {"12÷", "43|12", "[ g ] [ 12÷ ]"},
    {"CFo", "43|13", "[ g ] [ CFo ]"},
    {"CFj", "43|14", "[ g ] [ CFj ]"},
    {"Nj", "43|15", "[ g ] [ Nj ]"},
    {"DATE", "43|16", "[ g ] [ DATE ]"},
    {"x²", "43|20", "[ g ] [ x² ]"},
    {"√x", "43|21", "[ g ] [ √x ]"},
    {"eˣ", "43|22", "[ g ] [ eˣ ]"},
    {"LN", "43|23", "[ g ] [ LN ]"},
    {"FRAC", "43|24", "[ g ] [ FRAC ]"},
    {"INTG", "43|25", "[ g ] [ INTG ]"},
    {"∆DYS", "43|26", "[ g ] [ ∆DYS ]"},
    {"PSE", "43|31", "[ g ] [ PSE ]"},
    {"x≤y is written X<Y?", "43|34", "[ g ] [ X<Y? ]"},
    {"x=0", "43|35", "[ g ] [ X=0? ]"},
    {"LSTX on ENTER", "43|36", "[ g ] [ LSTX ]"},
    {"LSTX on + shares the text", "43|40", "[ g ] [ LSTX ]"},
    {"(", "43|44", "[ g ] [ ( ]"},
    {")", "43|45", "[ g ] [ ) ]"},
    {"s", "43|48", "[ g ] [ s ]"},
    {"Σ−", "43|49", "[ g ] [ ∑- ]"},
};

// Two-field STO (44) and RCL (45) codes. Register digits print bare after the prefix. STO also
// accepts 10, but RCL 10 gives empty. In the last row, "042" gives empty because the prefix is
// compared as text, not as the number 42.
const TextCase kStoRclKeys[] = {
    {"STO register", "44|5", "[ STO ] 5"},
    {"STO reaches one more register than RCL", "44|10", "[ STO ] 10"},
    {"STO n", "44|11", "[ STO ] [ n ]"},
    {"STO i", "44|12", "[ STO ] [ i ]"},
    {"STO PV", "44|13", "[ STO ] [ PV ]"},
    {"STO PMT", "44|14", "[ STO ] [ PMT ]"},
    {"STO FV", "44|15", "[ STO ] [ FV ]"},
    {"STO EEX", "44|26", "[ STO ] [ EXX ]"},
    {"STO with a key it has no form for", "44|49", ""},
    {"RCL register", "45|9", "[ RCL ] 9"},
    {"RCL has no register 10", "45|10", ""},
    {"RCL n", "45|11", "[ RCL ] [ n ]"},
    {"RCL i", "45|12", "[ RCL ] [ i ]"},
    {"RCL PV", "45|13", "[ RCL ] [ PV ]"},
    {"RCL PMT", "45|14", "[ RCL ] [ PMT ]"},
    {"RCL FV", "45|15", "[ RCL ] [ FV ]"},
    {"RCL Σ+", "45|49", "[ RCL ] [ ∑+ ]"},
    {"unknown prefix", "46|1", ""},
    {"prefix compared as text", "042|3", ""},
};

// Three-field codes. In the point forms the register is folded into one number: "44|48|5" prints
// 10 + 5 = 15 and "45|48|0" prints 10. When a financial key follows the point, "[ • ]" is kept
// instead. y^x prints as "[ ^ ]" here. A known family with a bad third field gives empty, as in
// 44|10|16. Codes whose leading fields name no family, and four-field codes, come back verbatim
// rather than empty.
const TextCase kThreeFieldKeys[] = {
    {"GTO keeps its three digits", "43|33|005", "[ g ] [ GTO ] 005"},
    {"STO point reads register 1d", "44|48|5", "[ STO ] 15"},
    {"RCL point reads register 1d", "45|48|0", "[ RCL ] 10"},
    {"STO point then a financial key", "44|48|11", "[ STO ] [ • ] [ n ]"},
    {"RCL point then a financial key", "45|48|15", "[ RCL ] [ • ] [ FV ]"},
    {"STO ÷ digit", "44|10|3", "[ STO ] [ ÷ ] 3"},
    {"STO × digit", "44|20|0", "[ STO ] [ x ] 0"},
    {"STO y^x digit", "44|21|9", "[ STO ] [ ^ ] 9"},
    {"STO − digit", "44|30|1", "[ STO ] [ - ] 1"},
    {"STO + digit", "44|40|2", "[ STO ] [ + ] 2"},
    {"RCL ÷ digit", "45|10|3", "[ RCL ] [ ÷ ] 3"},
    {"RCL × digit", "45|20|4", "[ RCL ] [ x ] 4"},
    {"RCL y^x digit", "45|21|5", "[ RCL ] [ ^ ] 5"},
    {"RCL − digit", "45|30|6", "[ RCL ] [ - ] 6"},
    {"RCL + digit", "45|40|7", "[ RCL ] [ + ] 7"},
    {"STO ÷ n", "44|10|11", "[ STO ] [ ÷ ] [ n ]"},
    {"STO × PV", "44|20|13", "[ STO ] [ x ] [ PV ]"},
    {"STO + FV", "44|40|15", "[ STO ] [ + ] [ FV ]"},
    {"RCL × PV", "45|20|13", "[ RCL ] [ x ] [ PV ]"},
    {"RCL − PMT", "45|30|14", "[ RCL ] [ - ] [ PMT ]"},
    {"operator with a key that is no register", "44|10|16", ""},
    {"operator with register 10", "44|10|10", ""},
    {"RCL g 12×", "45|43|11", "[ RCL ] [ g ] [ 12x ]"},
    {"RCL g 12÷", "45|43|12", "[ RCL ] [ g ] [ 12÷ ]"},
    {"RCL g CFo", "45|43|13", "[ RCL ] [ g ] [ CFo ]"},
    {"RCL g CFj", "45|43|14", "[ RCL ] [ g ] [ CFj ]"},
    {"RCL g Nj", "45|43|15", "[ RCL ] [ g ] [ Nj ]"},
    {"RCL g R/S", "45|43|31", "[ RCL ] [ g ] [ R/S ]"},
    {"RCL g digit recalls the register", "45|43|5", "[ RCL ] [ g ] 5"},
    {"RCL g with a key it has no form for", "45|43|16", ""},
    {"three fields naming no key come back unchanged", "44|1|2", "44|1|2"},
    {"four fields come back unchanged", "1|2|3|4", "1|2|3|4"},
    {"huge first field comes back unchanged", "99999999999999999999|33|5", "99999999999999999999|33|5"},
};

// Walks the half-open range [begin, end). EXPECT rather than ASSERT lets every row run after a
// failure, and the trace plus the streamed code identify the failing row.
void ExpectTexts(const TextCase* begin, const TextCase* end) {
    for (const auto* row = begin; row != end; ++row) {
        SCOPED_TRACE(row->rule);
        EXPECT_EQ(CodeToKeySeq(row->code), row->text) << "code " << row->code;
    }
}

} // namespace

TEST(KeystrokeTexts, PlainKeys) {
    ExpectTexts(std::begin(kPlainKeys), std::end(kPlainKeys));
}

TEST(KeystrokeTexts, FForms) {
    ExpectTexts(std::begin(kFKeys), std::end(kFKeys));
}

TEST(KeystrokeTexts, GForms) {
    ExpectTexts(std::begin(kGKeys), std::end(kGKeys));
}

TEST(KeystrokeTexts, StoreAndRecallForms) {
    ExpectTexts(std::begin(kStoRclKeys), std::end(kStoRclKeys));
}

TEST(KeystrokeTexts, ThreeKeyForms) {
    ExpectTexts(std::begin(kThreeFieldKeys), std::end(kThreeFieldKeys));
}

// Every sequence the keyboard can record, built from the list of recordable
// forms, has a keystroke text.
TEST(KeystrokeTexts, EveryRecordableSequenceHasAText) {
    std::vector<std::string> sequences;
    // Appends prefix plus the code in decimal. std::to_string writes no leading zeros, so the
    // digits appear as "0" through "9".
    auto add = [&](const std::string& prefix, std::initializer_list<int> codes) {
        for (const int code : codes) {
            sequences.push_back(prefix + std::to_string(code));
        }
    };
    const std::initializer_list<int> digits = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    const std::initializer_list<int> financial = {11, 12, 13, 14, 15};
    add("", digits);
    // The plain keys without 32 (SST), which the table above gives no text.
    add("", {10, 11, 12, 13, 14, 15, 16, 20, 21, 22, 23, 24, 25, 26, 30, 31, 33, 34, 35, 36, 40, 48, 49});
    add("42|", digits);
    add("42|", financial);
    // The f forms with a key, without 20, which has no f form.
    add("42|", {21, 22, 23, 24, 25, 32, 34, 35, 48});
    // g digits 0 to 8. 9 (MEM) is left out because it has no text.
    add("43|", {0, 1, 2, 3, 4, 5, 6, 7, 8});
    add("43|", financial);
    add("43|", {16, 21, 22, 23, 24, 25, 26, 31, 34, 35, 48, 49});
    // GTO targets are written as strings because add cannot produce the three-digit leading-zero
    // field. The test takes both ends and one middle value.
    for (const char* gto : {"000", "005", "999"}) {
        sequences.push_back(std::string("43|33|") + gto);
    }
    // STO and RCL share the register forms and the operator-then-register forms. In this list "48"
    // is the point form.
    for (const std::string family : {"44", "45"}) {
        add(family + "|", digits);
        add(family + "|", financial);
        for (const std::string second : {"10", "20", "21", "30", "40", "48"}) {
            add(family + "|" + second + "|", digits);
            add(family + "|" + second + "|", financial);
        }
    }
    // Only STO takes EEX, and only RCL takes the g forms and Σ+ below.
    add("44|", {26});
    add("45|43|", digits);
    add("45|43|", financial);
    add("45|43|", {31});
    add("45|", {49});

    for (const auto& sequence : sequences) {
        const std::string text = CodeToKeySeq(sequence);
        EXPECT_FALSE(text.empty()) << sequence;
        // rfind("[ ", 0) == 0 is a starts-with test. Each text must open with a bracketed key, so
        // a verbatim echo of the code would fail here even though it is not empty.
        EXPECT_EQ(text.rfind("[ ", 0), 0U) << sequence << " gives " << text;
    }
}

// The keyboard's own list of what it stores agrees: every key sequence it
// accepts as a program step is listed with a text.
TEST(KeystrokeTexts, EverySequenceTheKeyboardStoresHasAText) {
    std::vector<std::string> candidates;
    // Each code from 0 to 49 is tried alone, behind each of 4 one-field prefixes and behind each
    // of 13 two-field prefixes: 50 × 18 = 900 strings, plus 3 GTO targets.
    for (int code = 0; code <= 49; ++code) {
        const std::string c = std::to_string(code);
        candidates.push_back(c);
        for (const char* lead : {"42|", "43|", "44|", "45|"}) {
            candidates.push_back(lead + c);
        }
        for (const char* lead : {"44|10|", "44|20|", "44|21|", "44|30|", "44|40|", "44|48|", "45|10|",
                                 "45|20|", "45|21|", "45|30|", "45|40|", "45|48|", "45|43|"}) {
            candidates.push_back(lead + c);
        }
    }
    for (const char* gto : {"43|33|000", "43|33|123", "43|33|999"}) {
        candidates.push_back(gto);
    }
    int recordable = 0;
    for (const auto& sequence : candidates) {
        // IsRecordable decides which candidates the keyboard stores. Only those must have a text.
        if (Calculator::IsRecordable(sequence)) {
            ++recordable;
            EXPECT_FALSE(CodeToKeySeq(sequence).empty()) << sequence;
        }
    }
    // The lower bound keeps the test from passing vacuously if IsRecordable rejected nearly every
    // candidate.
    EXPECT_GT(recordable, 200);
}
