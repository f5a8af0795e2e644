#include "key_guard.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "calculator.h"
#include "frontend.h"
#include "global_methods.h"
#include "global_variables.h"
#include "tvm_brain.h"

namespace Executor {

namespace {

const std::string kGeneralTitle = "ERROR: Calculation";
const std::string kNotANumber = "The result is not a number";

// What a key may change on its way to a result. The program memory, the
// settings and the cash-flow counts are left out: no key that computes a
// number writes them.
struct MachineState {
    std::array<double, Calculator::kStackSize> stk;
    std::array<double, Calculator::kRegisters> regs;
    double n, i, pv, pmt, fv;
    bool begin, odd;
    int64_t group;
    std::string entry, display, prefix, argument;
    bool edit, lift, undo;
    Calculator::SigmaMark mark;
    std::size_t undoRecords;

    static MachineState Take() {
        using namespace Calculator;
        return {Stk,        StoReg,   Fin->N,     Fin->xI,   Fin->PV,         Fin->PMT, Fin->FV,
                Fin->Begin, Fin->Odd, Fin->Group, editNum,   dspLine,         LastFn,   parVal,
                bEdit,      bLift,    bUndo,      sigmaMark, UndoStack.size()};
    }

    void PutBack() {
        using namespace Calculator;
        Stk = stk;
        StoReg = regs;
        Fin->N = n;
        Fin->xI = i;
        Fin->PV = pv;
        Fin->PMT = pmt;
        Fin->FV = fv;
        Fin->Begin = begin;
        Fin->Odd = odd;
        Fin->Group = group;
        editNum = std::move(entry);
        dspLine = std::move(display);
        LastFn = std::move(prefix);
        parVal = std::move(argument);
        bEdit = edit;
        bLift = lift;
        bUndo = undo;
        sigmaMark = mark;
        // The keys that rewrite the undo list compute nothing; a key that
        // added records to it is undone by dropping them.
        if (UndoStack.size() > undoRecords) {
            UndoStack.resize(undoRecords);
        }
    }
};

// Whether a cell that held a number before holds NaN after. Integer
// arithmetic on the bits, so the loop runs in vector registers: the
// magnitude bits of a NaN exceed those of infinity, and adding the difference
// to the largest magnitude carries exactly those into the sign bit. A NaN
// that was there before (a loaded file may hold one) is no key's result.
bool NewNaN(const double* before, const double* after, std::size_t count) {
    constexpr uint64_t kMagnitude = 0x7fff'ffff'ffff'ffffULL;
    constexpr uint64_t kPastInfinity = kMagnitude - 0x7ff0'0000'0000'0000ULL;
    if (std::memcmp(before, after, count * sizeof(double)) == 0) {
        return false;
    }
    uint64_t found = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const uint64_t was = (std::bit_cast<uint64_t>(before[k]) & kMagnitude) + kPastInfinity;
        const uint64_t is = (std::bit_cast<uint64_t>(after[k]) & kMagnitude) + kPastInfinity;
        found |= is & ~was;
    }
    return (found & ~kMagnitude) != 0;
}

bool KeyMadeNaN(const MachineState& before) {
    using namespace Calculator;
    const double fin[] = {Fin->N, Fin->xI, Fin->PV, Fin->PMT, Fin->FV};
    const double finBefore[] = {before.n, before.i, before.pv, before.pmt, before.fv};
    return NewNaN(before.stk.data(), Stk.data(), Stk.size()) ||
           NewNaN(before.regs.data(), StoReg.data(), StoReg.size()) || NewNaN(finBefore, fin, 5);
}

// Keeps the rows a key prints until the key is known to stand.
class HeldTape final : public TapeContainer {
  public:
    std::vector<std::pair<std::string, std::string>> rows;
    void PrintKey(const std::string& keys, const std::string& display) override {
        rows.emplace_back(keys, display);
    }
};

// Puts the real tape back however the call ends.
class TapeHold {
  public:
    TapeHold() : tape_(std::exchange(Global_Variables::objTape, &held_)) {}
    ~TapeHold() { Global_Variables::objTape = tape_; }
    TapeHold(const TapeHold&) = delete;
    TapeHold& operator=(const TapeHold&) = delete;

    void Release() {
        Global_Variables::objTape = tape_;
        for (const auto& [keys, display] : held_.rows) {
            tape_->PrintKey(keys, display);
        }
        held_.rows.clear();
    }

  private:
    HeldTape held_;
    TapeContainer* tape_;
};

// The title slot while a key runs: empty, so a title the key writes shows;
// the title before the call waits in a spare kept from call to call, so
// neither string gives up its buffer on the way. The swap hands the slot
// whatever the spare held since the last key that wrote a title; it is
// emptied, or that older title would pass for the key's own.
class TitleWatch {
  public:
    TitleWatch() {
        Spare().swap(Global_Variables::errTitle);
        Global_Variables::errTitle.clear();
    }
    // Whether the key wrote a title; if not, the slot gets its old text back.
    bool KeyTitled() {
        if (Global_Variables::errTitle.empty()) {
            Global_Variables::errTitle.swap(Spare());
            return false;
        }
        return true;
    }

  private:
    static std::string& Spare() {
        static std::string spare;
        return spare;
    }
};

bool inCall = false;

// A key that failed uses up what it was pressed into: the typed number ends
// (it stays in X, and the next key neither continues it nor prints it again
// as a typed number), and so does the prefix it completed or broke, so the
// next key acts unshifted, as it would after the same keys stored as program
// lines. A marker of the key before stays when no number was typed.
void UseUpOnFailure() {
    if (!Global_Variables::bError) {
        return;
    }
    if (Calculator::bEdit) {
        Calculator::EndOfEditing();
    } else if (Calculator::PrefixPending()) {
        Calculator::LastFn.clear();
        Calculator::parVal.clear();
    }
}

struct CallMark {
    CallMark() { inCall = true; }
    ~CallMark() { inCall = false; }
    CallMark(const CallMark&) = delete;
    CallMark& operator=(const CallMark&) = delete;
};

} // namespace

bool CallKey(const Row& row, int64_t last) {
    if (inCall) {
        // A key run from inside another: the outer call guards both.
        row.run(last);
        return true;
    }
    const CallMark mark;
    // Key functions read the error flag as their own failure: an error still
    // waiting for its report is kept aside, so the key acts as usual and
    // every failure seen below is the key's own.
    const Global_Methods::WaitingError waiting;
    MachineState before = MachineState::Take();
    TitleWatch title;
    TapeHold hold;

    try {
        row.run(last);
    } catch (...) {
        title.KeyTitled();
        hold.Release();
        throw;
    }

    const bool keyTitled = title.KeyTitled();
    if (!KeyMadeNaN(before)) {
        hold.Release();
        UseUpOnFailure();
        return true;
    }
    before.PutBack();
    if (!Global_Variables::bError) {
        // Otherwise the key reported a failure of its own and keeps it.
        if (!keyTitled) {
            Global_Variables::errTitle = row.title.empty() ? kGeneralTitle : std::string(row.title);
        }
        Global_Methods::RaiseErrorMessage(kNotANumber);
    }
    UseUpOnFailure();
    return false;
}

} // namespace Executor
