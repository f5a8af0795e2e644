// Locale-free conversions between numbers and text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace NumText {

// The leading number of a text (optional blanks, sign, digits, point,
// exponent), 0 when there is none. Never reads the process locale.
double TextToNumber(std::string_view text);

// TextToNumber truncated toward zero, or nullopt when the value is not
// finite or lies outside the int64 range: a field from a loaded file must
// never be cast unchecked.
std::optional<int64_t> TextToInteger(std::string_view text);

// Shortest text that reads back as the same double; "." as separator, no
// grouping. Used for undo records and stored files.
std::string NumberToText(double x);

} // namespace NumText
