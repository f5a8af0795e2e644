#include "clear_keys.h"

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "calculator.h"
#include "numtext.h"
#include "tvm_brain.h"

namespace Calculator {

namespace {

constexpr std::string_view kClxMarker = "35";
constexpr std::string_view kClearSigmaMarker = "42|32";
constexpr std::string_view kClearRegMarker = "42|35";
// The statistics sums n, Σx, Σx², Σy, Σy², Σxy.
constexpr size_t kFirstSigmaCell = 1;
constexpr size_t kLastSigmaCell = 6;

void SaveStack(size_t index) {
    UndoStack.push_back("STK|" + std::to_string(index) + "|" + NumText::NumberToText(Stk[index]));
}

// Saves a register with its repeat count, then clears both.
void ClearRegister(size_t index) {
    UndoStack.push_back("REG|" + std::to_string(index) + "|" + NumText::NumberToText(StoReg[index]) + "|" +
                        std::to_string(Nj[index]));
    StoReg[index] = 0.0;
    Nj[index] = 1;
}

// Ends entry after a first press and leaves the key's marker behind.
void FinishFirstPress(std::string_view marker) {
    EndOfEditing();
    LastFn = marker;
    bUndo = true;
}

} // namespace

void SaveFinancialRegisters() {
    const std::array<std::pair<const char*, double>, 5> registers{{
        {"N", Fin->N},
        {"I", Fin->xI},
        {"PV", Fin->PV},
        {"PMT", Fin->PMT},
        {"FV", Fin->FV},
    }};
    for (const auto& [name, value] : registers) {
        UndoStack.push_back(std::string("FIN|") + name + "|" + NumText::NumberToText(value));
    }
}

void Key35() {
    if (LastFn == kClxMarker) {
        UndoStack.clear();
        Stk[1] = 0.0;
        EndOfEditing();
    } else {
        SaveStack(1);
        Stk[1] = 0.0;
        FinishFirstPress(kClxMarker);
    }
    // The next number typed replaces the 0 instead of lifting it.
    bLift = false;
    PrintLine("[ CLX ] ", Stk[1]);
}

void Key4232() {
    UndoStack.clear();
    if (LastFn == kClearSigmaMarker) {
        EndOfEditing();
    } else {
        for (size_t j = kFirstSigmaCell; j <= kLastSigmaCell; ++j) {
            ClearRegister(j);
        }
        for (size_t i = 1; i < Stk.size(); ++i) {
            SaveStack(i);
            Stk[i] = 0.0;
        }
        FinishFirstPress(kClearSigmaMarker);
    }
    PrintLine("Clear [ ∑ ]", Stk[1]);
}

void Key4235() {
    UndoStack.clear();
    if (LastFn == kClearRegMarker) {
        EndOfEditing();
    } else {
        for (size_t j = 0; j < StoReg.size(); ++j) {
            ClearRegister(j);
        }
        for (size_t i = 0; i < Stk.size(); ++i) {
            SaveStack(i);
            Stk[i] = 0.0;
        }
        SaveFinancialRegisters();
        // Also drops an error not yet reported.
        Fin->ClearTvmData();
        FinishFirstPress(kClearRegMarker);
    }
    PrintLine("Clear [ REG ]", Stk[1]);
}

} // namespace Calculator
