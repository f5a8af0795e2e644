// Writes a double by a picture mask, without the process locale.
//
// A mask is one to three sections separated by ";": for positive values,
// for negative values and for zero. A single section serves every value.
// Within a section:
//   literals   any characters before the first placeholder or after the
//              last one are copied as they are ("+000", "+00;-00;+00");
//   "0"        a digit always written, also a leading or trailing zero;
//   "#"        a digit written only when significant: leading integer zeros
//              and trailing decimal zeros are dropped;
//   ","        among the integer places: group the integer digits by three;
//   "."        the decimal point, written even when no digit follows it;
//   "E+00"     scientific notation: one integer digit (0 only for zero),
//              the decimals of the mask, "E", the exponent's sign ("+" or
//              "-"; "E-" writes only "-") and at least as many digits as
//              the mask has zeros after the sign.
// The magnitude is written: a sign appears only as a literal of a section.
// Integer digits beyond the mask's places are all written.
//
// Rounding is to nearest at the mask's last decimal place, from the exact
// binary value of the double (2.345 gives 2.35 at two places, 2.675 gives
// 2.67); a value exactly halfway rounds away from zero (2.5 gives 3). A
// rounding that reaches 10 in scientific notation moves to the next exponent.
//
// The decimal separator written is kDecimal and the grouping separator
// kGroup; callers convert them to the user's choice. An infinite or NaN
// value is written as "inf" or "nan" between the section's literals.
#pragma once

#include <string>
#include <string_view>

namespace MaskFormat {

inline constexpr char kDecimal = '.';
inline constexpr char kGroup = ',';

std::string Format(double x, std::string_view mask);

} // namespace MaskFormat
