// The keystroke texts of program lines: the legends of the keys pressed,
// each in square brackets ("[ f ] [ AMORT ]", "[ RCL ] [ g ] [ CFj ]").
// They are the memory panel's listing and the keystroke column of a program
// line's tape row; the live tape of the key functions has legends of its
// own, which differ in places ("[ STO ][ ÷ ] " there, "[ STO ] [ ÷ ] " here).
#pragma once

#include <string>
#include <string_view>

namespace Calculator {

// The keystroke text of a program line. Never fails and changes nothing:
// every sequence the keyboard can record has a text; a line that no key
// sequence produces (only a loaded file holds one) gives the empty text or,
// with three or more fields that name no key, the line itself.
std::string CodeToKeySeq(std::string_view code);

} // namespace Calculator
