// The keys that combine X and Y: the four arithmetic keys and the power
// consume both and drop the stack; the reciprocal and the three percentage
// keys replace X and keep the base in Y. LAST X receives the old X on
// success only. Overflow is stored as the infinite value. A refusal of
// ÷ and the percentage keys ends with EndOfEditing like their success;
// one of yˣ and 1/x returns at once, and Executor::CallKey ends the typed
// number (as it does for every failing key).
#pragma once

namespace Calculator {

// The titles of the refusals, written only when the key fails.
inline constexpr const char* kDivideTitle = "ERROR: '÷' operation";
inline constexpr const char* kReciprocalTitle = "ERROR: '1/X' calculation";
inline constexpr const char* kPercentTotalTitle = "ERROR: '%T' calculation";
inline constexpr const char* kPercentChangeTitle = "ERROR: '∆%' calculation";

void Key10(); // Y / X; X = 0 refused, number entry closed
void Key20(); // X * Y
void Key21(); // Y to the power X; a refusal changes nothing
void Key22(); // 1 / X; X = 0 refused, changing nothing
void Key23(); // %T: (100 X) / Y; Y = 0 refused
void Key24(); // delta %: (100 (X - Y)) / Y; Y = 0 refused
void Key25(); // %: (X Y) / 100
void Key30(); // Y - X
void Key40(); // Y + X

} // namespace Calculator
