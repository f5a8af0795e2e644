// STO and RCL with a storage register (R0-R9, R.0-R.9) or a financial
// register (n, i, PV, PMT, FV), and STO EEX. The register digit arrives in
// Calculator::parVal; none of these keys touches LAST X or the undo list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Calculator {

// The titles of the refusals, written only when the key fails.
inline constexpr const char* kStoTitle = "ERROR: 'STO' operation";
inline constexpr const char* kStoDotTitle = "ERROR: 'STO.' operation";
inline constexpr const char* kRclTitle = "ERROR: 'RCL' operation";

// STO r: cell r = X. parVal may name any cell 0-99 (a program line can).
void Key44();
// STO n, i, PV, PMT, FV: the field of Fin = X, no check, no rounding.
void Key4411();
void Key4412();
void Key4413();
void Key4414();
void Key4415();
// STO EEX: toggles the odd-period mode Fin->Odd.
void Key4426();
// STO . r: cell 10 + r = X, cells 10-19 only.
void Key4448();

// RCL r: X = cell r, lifting the stack when lift is enabled. A bad index
// changes nothing; Executor::CallKey then ends number entry.
void Key45();
// RCL n, i, PV, PMT, FV.
void Key4511();
void Key4512();
void Key4513();
void Key4514();
void Key4515();
// RCL . r: X = cell 10 + r. Leaves "ERROR: 'RCL.' operation" in errTitle
// even when it succeeds.
void Key4548();

} // namespace Calculator

namespace Registers {

// The cell a register form names: the leading number of text plus offset
// (10 for the dot forms), truncated toward zero. nullopt when that number
// does not fit an int64, so it is never cast unchecked.
std::optional<int64_t> RegisterIndex(std::string_view text, int offset);

// The text that "Invalid register index " is followed by: the index in plain
// decimal digits, or the number itself when it is too large for an index.
std::string IndexText(std::string_view text, int offset);

// "Invalid register index " + IndexText.
std::string InvalidIndexMessage(std::string_view text, int offset);

// The cell text names (see RegisterIndex) when it lies within 0..last;
// otherwise raises the error with title and "Invalid register index ..." and
// returns nullopt.
std::optional<size_t> CheckedCell(std::string_view text, int offset, int64_t last, const std::string& title);

// The index written with the mask "0" (width 1) or "00" (width 2); the
// index is never negative here.
std::string PaddedIndex(int64_t index, int width);

} // namespace Registers
