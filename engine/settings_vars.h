// The user's settings. Edited live, saved at shut-down and read back at
// start-up; every part of the program reads and writes them directly.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace Settings_Vars {

// Character code -> key index 0..38.
using KeyEquivMap = std::map<int64_t, int64_t>;

inline bool bClickSnd = true;
inline bool bDecPer = false;
inline bool bDelDigit = false;
inline bool bEffSnd = true;
inline bool bFast = false;
inline bool bHilight = true;
inline bool bOnKeyQuit = false;
inline bool bPrgIns = false;
inline bool bSpeak = false;
inline bool bTrace = false;
inline std::string decSep = ".";
inline std::string fDate = "M.DY";
inline std::string fixMode = "FIX";
inline int64_t iClickVol = 100;
inline int64_t iDspBrth = 9;
inline int64_t iEffVol = 9; // 50 once InitSettings has run
// No dictionary until InitSettings builds one; replaced whole, never emptied.
inline std::shared_ptr<KeyEquivMap> keyAsciiEquiv;
inline int64_t nDecs = 2;
inline int64_t nDigits = 10;
inline std::string thSep = ",";

// Puts every setting but bTrace back to its default and rebuilds the
// 39-entry keyboard table. Refreshes nothing.
void InitSettings();

// The display settings as the formatters may use them: a value assigned from
// a file must never size a string or an array.
int64_t DigitsInRange(); // nDigits within 10..16
int64_t DecsInRange();   // nDecs within 0..9

} // namespace Settings_Vars
