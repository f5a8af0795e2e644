/*
 * Turns the register digit in parVal into a cell index and implements the STO and RCL keys for the
 * storage cells and the financial fields of Fin. The kFinancial table maps each financial key to a
 * TvmBrain member pointer. RegisterIndex computes the index, and CheckedCell raises the error and
 * returns nullopt when the index falls outside 0..last. Key44 and Key4448 copy parVal before
 * EndOfEditing and check the copy, while Key45 and Key4548 check parVal itself before ending
 * entry.
 */
#include "registers.h"

#include <array>
#include <cmath>

#include "calculator.h"
#include "global_methods.h"
#include "global_variables.h"
#include "numtext.h"
#include "tvm_brain.h"

namespace Registers {

namespace {

// The leading number of text plus offset, as a double.
double IndexValue(std::string_view text, int offset) {
    return NumText::TextToNumber(text) + offset;
}

} // namespace

// With no offset the integer is taken straight from the text.
std::optional<int64_t> RegisterIndex(std::string_view text, int offset) {
    if (offset == 0) {
        return NumText::TextToInteger(text);
    }
    // The offset is added before truncating: "-3.5" in a dot form is cell 6.
    // The shortest round-trip text of a finite sum reads back as that sum.
    const double sum = IndexValue(text, offset);
    // An infinite or not-a-number sum names no cell, so no cast is attempted.
    if (!std::isfinite(sum)) {
        return std::nullopt;
    }
    return NumText::TextToInteger(NumText::NumberToText(sum));
}

// For example, "25" gives "25". A number too large for an int64 is written as the number itself
// instead.
std::string IndexText(std::string_view text, int offset) {
    if (const auto index = RegisterIndex(text, offset)) {
        return std::to_string(*index);
    }
    return NumText::NumberToText(IndexValue(text, offset));
}

std::string InvalidIndexMessage(std::string_view text, int offset) {
    return "Invalid register index " + IndexText(text, offset);
}

std::optional<size_t> CheckedCell(std::string_view text, int offset, int64_t last, const std::string& title) {
    const auto index = RegisterIndex(text, offset);
    // A negative index also fails: "-1" raises "Invalid register index -1".
    if (!index || *index < 0 || *index > last) {
        Global_Methods::RaiseError(title, InvalidIndexMessage(text, offset));
        return std::nullopt;
    }
    return static_cast<size_t>(*index);
}

// PaddedIndex(5, 2) gives "05". Width 1 never pads a non-negative index.
std::string PaddedIndex(int64_t index, int width) {
    std::string digits = std::to_string(index);
    if (digits.size() < static_cast<size_t>(width)) {
        digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    }
    return digits;
}

} // namespace Registers

namespace Calculator {

namespace {

constexpr int64_t kLastCell = kRegisters - 1;
// The dot forms add 10 and accept only cells 10 to 19, so STO . 5 writes cell 15.
constexpr int64_t kLastDotCell = 19;
constexpr int kDotOffset = 10;

struct FinancialRegister {
    double TvmBrain::*field;
    const char* stoText;
    const char* rclText;
};

// The rows run n, i, PV, PMT, FV, matching indices 0 to 4 used by Key4411..Key4415 and
// Key4511..Key4515.
constexpr std::array<FinancialRegister, 5> kFinancial{{
    {&TvmBrain::N, "[ STO ] [ n ]", "[ RCL ] [ n ] ="},
    {&TvmBrain::xI, "[ STO ] [ i ]", "[ RCL ] [ i ] ="},
    {&TvmBrain::PV, "[ STO ] [ PV ]", "[ RCL ] [ PV ] ="},
    {&TvmBrain::PMT, "[ STO ] [ PMT ]", "[ RCL ] [ PMT ] ="},
    {&TvmBrain::FV, "[ STO ] [ FV ]", "[ RCL ] [ FV ] ="},
}};

void StoreFinancial(const FinancialRegister& reg) {
    Fin->*reg.field = Stk[1];
    EndOfEditing();
    PrintLine(reg.stoText, Stk[1]);
}

// The typed number is printed before Recall places the field in X, so its tape row comes first.
void RecallFinancial(const FinancialRegister& reg) {
    PrintTypedNumber();
    Recall(Fin->*reg.field);
    EndOfEditing();
    PrintLine(reg.rclText, Stk[1]);
}

} // namespace

void Key44() {
    const std::string text = parVal;
    EndOfEditing();
    // A bad cell has already had EndOfEditing run, stores nothing and returns after the error is
    // raised.
    const auto cell = Registers::CheckedCell(text, 0, kLastCell, kStoTitle);
    if (!cell) {
        return;
    }
    StoReg[*cell] = Stk[1];
    PrintLine("[ STO ] " + Registers::PaddedIndex(static_cast<int64_t>(*cell), 1), Stk[1]);
}

void Key4411() {
    StoreFinancial(kFinancial[0]);
}
void Key4412() {
    StoreFinancial(kFinancial[1]);
}
void Key4413() {
    StoreFinancial(kFinancial[2]);
}
void Key4414() {
    StoreFinancial(kFinancial[3]);
}
void Key4415() {
    StoreFinancial(kFinancial[4]);
}

void Key4426() {
    PrintTypedNumber();
    EndOfEditing();
    // Each press flips the mode, so two presses restore it.
    Fin->Odd = !Fin->Odd;
    PrintText("[ STO ] [ EEX ]", "");
}

void Key4448() {
    PrintTypedNumber();
    const std::string text = parVal;
    EndOfEditing();
    const auto cell = Registers::CheckedCell(text, kDotOffset, kLastDotCell, kStoDotTitle);
    if (!cell) {
        return;
    }
    StoReg[*cell] = Stk[1];
    // The dot cell is printed with two digits, such as "15", and without the value.
    PrintText("[ STO ] " + Registers::PaddedIndex(static_cast<int64_t>(*cell), 2), "");
}

void Key45() {
    PrintTypedNumber();
    // A bad index leaves number entry, parVal and LastFn as they were.
    const auto cell = Registers::CheckedCell(parVal, 0, kLastCell, kRclTitle);
    if (!cell) {
        return;
    }
    Recall(StoReg[*cell]);
    EndOfEditing();
    PrintLine("[ RCL ] " + Registers::PaddedIndex(static_cast<int64_t>(*cell), 1) + " =", Stk[1]);
}

void Key4511() {
    RecallFinancial(kFinancial[0]);
}
void Key4512() {
    RecallFinancial(kFinancial[1]);
}
void Key4513() {
    RecallFinancial(kFinancial[2]);
}
void Key4514() {
    RecallFinancial(kFinancial[3]);
}
void Key4515() {
    RecallFinancial(kFinancial[4]);
}

void Key4548() {
    PrintTypedNumber();
    constexpr const char* title = "ERROR: 'RCL.' operation";
    // errTitle is written before the check, and unlike Key45 a failure here still ends number
    // entry.
    Global_Variables::errTitle = title;
    const auto cell = Registers::CheckedCell(parVal, kDotOffset, kLastDotCell, title);
    if (!cell) {
        EndOfEditing();
        return;
    }
    Recall(StoReg[*cell]);
    EndOfEditing();
    PrintLine("[ RCL ] " + Registers::PaddedIndex(static_cast<int64_t>(*cell), 2), Stk[1]);
}

} // namespace Calculator
