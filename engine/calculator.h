// The calculator's machine state and the primitives every key function
// shares. Key functions themselves are declared in the header of the module
// that implements them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TvmBrain;

namespace Calculator {

inline constexpr int kStackSize = 5;   // 0 LAST X, 1 X, 2 Y, 3 Z, 4 T
inline constexpr int kRegisters = 100; // R0-R9, R.0-R.9, CF0..CF99
inline constexpr int kProgramLines = 1000;

inline std::array<double, kStackSize> Stk{};
inline std::array<double, kRegisters> StoReg{};
inline std::array<int64_t, kRegisters> Nj{};
inline std::array<std::string, kProgramLines> PrgLst{};
inline std::vector<std::string> UndoStack;
// The one TvmBrain, alive for the whole run (never null).
extern TvmBrain* Fin;

inline std::string editNum;
inline std::string dspLine = "0.00";
inline std::string LastFn;
inline std::string parVal;
inline int64_t prgLine = -1;
inline std::string lblSeq;
inline bool bEdit = false;
inline bool bLift = false;
inline bool bUndo = false;
inline bool bPause = false;
inline bool bPrgMode = false;
inline bool bPrgRun = false;

// What the Σ+ or RCL Σ+ that left the marker "49" in LastFn did to the y
// sums. It outlives a g prefix written over the marker, so Σ− pressed as
// g Σ+ sees the marker a program step sees; EndOfEditing drops it.
enum class SigmaMark { None, AddedY, SkippedY, Recalled };
inline SigmaMark sigmaMark = SigmaMark::None;

// Resets the machine state; leaves LastFn, lblSeq, bPause, bPrgMode and
// bPrgRun alone and does not rebuild the display.
void InitMemory();
// T = Z, Z = Y, Y = X; disables lift.
void LiftStack();
// X = Y, Y = Z, Z = T; T stays; lift untouched.
void DropStack();
// X = value, lifting the stack first when lift is enabled; entry stays as
// it is.
void Recall(double value);
// Closes number entry and any pending prefix, rebuilds dspLine.
void EndOfEditing();
// Whether LastFn holds a prefix waiting for the key that completes it (f, g,
// STO and RCL with their forms, GTO and GTO . with their digits) rather than
// nothing or a marker the key before left.
bool PrefixPending();
// EndOfEditing for what is no key (a window, a menu, a tape button): the
// lift flag stays as it was, so the next number typed does what it would
// have done without it.
void EndEntryKeepingLift();

// Lays X out as dspLine (digits, separators, blanks, exponent without "E").
void DisplayX();
// Rebuilds dspLine from the current program line.
void DisplayPrg();

// Frame helpers shared by the key functions.
// The typed-number row: printed before the key that completes the number.
void PrintTypedNumber();
// A tape row with Display(value), only while printing is on.
void PrintLine(const std::string& keys, double value);
// A tape row with a display text, only while printing is on.
void PrintText(const std::string& keys, const std::string& display);

} // namespace Calculator
