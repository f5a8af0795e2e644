// The escapes our JSON writers share: the memory file's and those of
// "Settings.txt" and "Memory.txt". Which other characters each writes as
// "\uXXXX" is its own rule.
#pragma once

#include <string>
#include <string_view>

namespace JsonEscape {

// The two-character escape JSON names for c, and "\/" for "/" (our files
// escape every slash); empty for any other character.
std::string_view Named(char32_t c);

// c (below U+10000) as "\u" and four lower-case hex digits.
std::string Unicode(char32_t c);

} // namespace JsonEscape
