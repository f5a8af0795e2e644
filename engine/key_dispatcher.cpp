/*
 * Turns one key code into a Decision and then carries it out. Decide works only on a State
 * snapshot taken by Current. During a run every key becomes Stop, and while the machine is off
 * only ON (41) gets through. Otherwise Builder maps the code and the pending prefix (lastFn,
 * parVal) to a prefix to hold, a sequence for Calculator::PressSequence, or nothing. Carry plays
 * the click, sets the prompt and speech, and then applies the prefix or presses the sequence under
 * a WaitingError. It turns the outcome into an Effect for the front end.
 */
#include "key_dispatcher.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include "calculator.h"
#include "global_methods.h"
#include "global_variables.h"
#include "key_speech.h"
#include "run.h"
#include "settings_vars.h"

namespace KeyDispatch {

namespace {

// clang-format off
constexpr std::array<int64_t, kKeyCount> kCodes = {
    0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
    20, 21, 22, 23, 24, 25, 26,
    30, 31, 32, 33, 34, 35, 36,
    40, 41, 42, 43, 44, 45,
    48, 49,
};
// clang-format on

bool IsSto(std::string_view lastFn) {
    // Matches STO alone and its longer forms such as "44|10" or "44|48". A shorter text such as
    // "4" matches neither STO nor RCL.
    return lastFn.substr(0, 2) == "44";
}

bool IsRcl(std::string_view lastFn) {
    return lastFn.substr(0, 2) == "45";
}

// Any code without its own case falls to "+". Of the codes that reach Operator, that is 40.
std::string_view OperatorSymbol(int64_t code) {
    switch (code) {
    case 10:
        return "÷";
    case 20:
        return "x";
    case 21:
        return "^";
    case 30:
        return "-";
    default:
        return "+";
    }
}

class Builder {
  public:
    // text_ is the code in decimal, the piece every sequence is built from. The pending lastFn and
    // parVal are copied, so a decision that leaves them alone hands them back unchanged.
    Builder(int64_t code, const State& state) : code_(code), text_(std::to_string(code)), s_(state) {
        d_.click = true;
        d_.down = true;
        d_.lastFn = s_.lastFn;
        d_.parVal = s_.parVal;
    }

    Decision Build() {
        // The spoken text is worked out before Dispatch, from the state the key met. It is queued
        // only when speech is on and the text is not empty.
        if (const std::string text = SpokenText(code_, s_); s_.speak && !text.empty()) {
            d_.speak.push_back(text);
        }
        Dispatch();
        return d_;
    }

  private:
    int64_t code_;
    std::string text_; // the code text
    // A reference: the State given to the constructor must outlive Build.
    const State& s_;
    Decision d_;

    // These are true only when f or g alone is pending. Longer prefixes such as "45|43" count as
    // neither.
    bool F() const { return s_.lastFn == "42"; }
    bool G() const { return s_.lastFn == "43"; }

    void Complete(std::string seq) {
        // Store and Run differ only in kind; Carry presses both sequences the same way.
        d_.kind = s_.prgMode ? Kind::Store : Kind::Run;
        d_.seq = std::move(seq);
    }
    void AtOnce(std::string seq) {
        d_.kind = Kind::Immediate;
        d_.seq = std::move(seq);
    }
    void Pend(std::string lastFn, std::string prompt) {
        // Carry writes lastFn and parVal back and shows the prompt as lblSeq. An empty lastFn
        // drops the pending prefix.
        d_.kind = Kind::Prefix;
        d_.lastFn = std::move(lastFn);
        d_.lblSeq = std::move(prompt);
    }
    // A key whose f or g form, or whose place after the pending value, has
    // no meaning of its own runs plain.
    void Plain() { Complete(text_); }
    // For example, code 22 after f gives "42|22", after g gives "43|22", and after anything else
    // gives plain "22".
    void Shifted() {
        if (F()) {
            Complete("42|" + text_);
        } else if (G()) {
            Complete("43|" + text_);
        } else {
            Plain();
        }
    }

    // Each key code's rule; the digits share one.
    void Dispatch() {
        if (code_ >= 0 && code_ <= 9) {
            Digit();
            return;
        }
        switch (code_) {
        case 10:
        case 20:
            Operator();
            break;
        case 30:
        case 40:
            MinusPlus();
            break;
        case 21:
            Power();
            break;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            FinancialRegister();
            break;
        case 16:
            // g EEX-style pairing: after g the sequence is "43|16"; after f or STO, code 16 still
            // completes plain.
            Complete(G() ? "43|16" : "16");
            break;
        case 22:
        case 23:
        case 24:
        case 25:
        case 34:
        case 35:
            Shifted();
            break;
        case 26:
            Eex();
            break;
        case 31:
            RunStop();
            break;
        case 32:
            SingleStep();
            break;
        case 33:
            RollDown();
            break;
        case 36:
            Enter();
            break;
        case 41:
            On();
            break;
        case 42:
            // A second f cancels the first: lastFn "42" plus code 42 leaves an empty prefix and an
            // empty prompt.
            Pend(F() ? "" : "42", F() ? "" : "FIX _");
            break;
        case 43:
            GPrefix();
            break;
        case 44:
            Pend("44", "STO_");
            break;
        case 45:
            Pend("45", "RCL_");
            break;
        case 48:
            Point();
            break;
        case 49:
            SigmaPlus();
            break;
        default:
            // No key of the panel has another code.
            d_.kind = Kind::Ignored;
            break;
        }
    }

    // n, i, PV, PMT, FV: the register of a pending STO or RCL form.
    void FinancialRegister() {
        // The code is appended to any STO or RCL form. For example, lastFn "44|10" with code 12
        // gives "44|10|12".
        if (IsSto(s_.lastFn) || IsRcl(s_.lastFn)) {
            Complete(s_.lastFn + "|" + text_);
        } else {
            Shifted();
        }
    }

    void Power() {
        if (F() || G()) {
            Shifted();
        } else {
            Operator();
        }
    }

    // f − and f + set the display's brightness at once.
    void MinusPlus() {
        if (F()) {
            AtOnce("42|" + text_);
        } else {
            Operator();
        }
    }

    void Eex() {
        if (G()) {
            Complete("43|26");
        } else {
            // Only a bare STO takes EEX as its register; other prefixes give plain "26".
            Complete(s_.lastFn == "44" ? "44|26" : "26");
        }
    }

    void SingleStep() {
        if (F()) {
            Complete("42|32");
        } else {
            AtOnce(G() ? "43|32" : "32");
        }
    }

    void RollDown() {
        if (F()) {
            AtOnce("42|33");
        } else if (G()) {
            // A GTO starts with no digits, whatever an interrupted one
            // left behind.
            Pend("43|33", "GTO___");
            d_.parVal.clear();
        } else {
            Plain();
        }
    }

    void Enter() {
        if (F()) {
            AtOnce("42|36");
        } else {
            Plain();
        }
    }

    // g after RCL starts the RCL g forms; a second g cancels the first.
    void GPrefix() {
        if (s_.lastFn == "45") {
            Pend("45|43", "RCL G _");
        } else {
            Pend(G() ? "" : "43", "");
        }
    }

    void SigmaPlus() {
        if (G()) {
            Complete("43|49");
        } else {
            Complete(s_.lastFn == "45" ? "45|49" : "49");
        }
    }

    void Digit() {
        // GTO collects digits in parVal. From lastFn "43|33", keys 1 and 2 show "GTO 1__" and then
        // "GTO 12_". A third key, 3, completes "43|33|123".
        if (s_.lastFn == "43|33|48" || s_.lastFn == "43|33") {
            const bool dot = s_.lastFn == "43|33|48";
            d_.parVal = s_.parVal + text_;
            if (d_.parVal.size() >= 3) {
                if (dot) {
                    // The dotted form runs at once even in program mode; the plain form is stored
                    // or run depending on the mode.
                    AtOnce("43|33|48|" + d_.parVal);
                } else {
                    Complete("43|33|" + d_.parVal);
                }
                // The digits now travel in the sequence, so the decision's parVal reverts to the
                // one the key met.
                d_.parVal = s_.parVal;
                return;
            }
            const std::string prompt = dot ? "GTO ." : "GTO ";
            Pend(s_.lastFn, prompt + d_.parVal + (d_.parVal.size() == 1 ? "__" : "_"));
        } else if (F()) {
            Complete("42|" + text_);
        } else if (G()) {
            // Among the g digits, only g 9 is immediate.
            if (code_ == 9) {
                AtOnce("43|9");
            } else {
                Complete("43|" + text_);
            }
        } else if (IsSto(s_.lastFn) || IsRcl(s_.lastFn)) {
            Complete(s_.lastFn + "|" + text_);
        } else {
            Plain();
        }
    }

    void Operator() {
        const std::string symbol(OperatorSymbol(code_));
        if (IsSto(s_.lastFn)) {
            // A STO or RCL form waits for its register. A second operator replaces the first:
            // "44|10" followed by code 20 gives "44|20" with the prompt "STOx_".
            Pend("44|" + text_, "STO" + symbol + "_");
        } else if (IsRcl(s_.lastFn)) {
            Pend("45|" + text_, "RCL" + symbol + "_");
        } else {
            Plain();
        }
    }

    void RunStop() {
        if (F()) {
            AtOnce("42|31");
            if (s_.speak) {
                d_.after = SpeakAfter::ProgramMode;
            }
        } else if (G()) {
            Complete("43|31");
        } else if (s_.lastFn.starts_with("45|43")) {
            Complete("45|43|31");
        } else {
            Plain();
        }
    }

    void On() {
        if (F()) {
            AtOnce("42|41");
        } else if (G()) {
            AtOnce("43|41");
        } else {
            AtOnce("41");
            // Power speech is queued only when ON does not quit. Carry speaks it only if the press
            // actually returned Effect::Power.
            if (s_.speak && !s_.onKeyQuit) {
                d_.after = SpeakAfter::Power;
            }
        }
    }

    void Point() {
        if (F() || G()) {
            Shifted();
        } else if (s_.lastFn == "43|33") {
            // A point right after g GTO starts the dotted GTO, whose digits go through Digit.
            Pend("43|33|48", "GTO.___");
        } else if (s_.lastFn == "44") {
            Pend("44|48", "STO 1_");
        } else if (s_.lastFn == "45") {
            Pend("45|48", "RCL 1_");
        } else {
            Plain();
        }
    }
};

// A Quit outcome outranks any sequence. Otherwise the sequence alone picks the effect; both
// "42|30" and "42|40" mean Brightness.
Effect ImmediateEffect(std::string_view seq, Calculator::KeyOutcome outcome) {
    if (outcome == Calculator::KeyOutcome::Quit) {
        return Effect::Quit;
    }
    if (seq == "41") {
        return Effect::Power;
    }
    if (seq == "42|41") {
        return Effect::HelpPage;
    }
    if (seq == "43|41") {
        return Effect::SettingsWindow;
    }
    if (seq == "42|30" || seq == "42|40") {
        return Effect::Brightness;
    }
    return Effect::None;
}

void Say(const std::string& text) {
    Global_Variables::objSystem->Speak(text);
}

} // namespace

bool RepeatsWhenHeld(int64_t code) {
    // Every code outside this list repeats when held, including codes no key has.
    constexpr int64_t kSwitching[] = {31, 41, 42, 43}; // R/S, ON, f, g
    return std::find(std::begin(kSwitching), std::end(kSwitching), code) == std::end(kSwitching);
}

int64_t CodeOfIndex(int64_t index) {
    // An out-of-range index gives -1, which is not a key code.
    if (index < 0 || index >= kKeyCount) {
        return -1;
    }
    return kCodes[static_cast<size_t>(index)];
}

// Gathers all the globals Decide depends on, so Decide itself reads nothing global.
State Current() {
    State s;
    s.lastFn = Calculator::LastFn;
    s.parVal = Calculator::parVal;
    s.prgMode = Calculator::bPrgMode;
    s.prgRun = Calculator::bPrgRun;
    s.off = Global_Variables::bOFF;
    s.delDigit = Settings_Vars::bDelDigit;
    s.speak = Settings_Vars::bSpeak;
    s.onKeyQuit = Settings_Vars::bOnKeyQuit;
    return s;
}

Decision Decide(int64_t code, const State& state) {
    // While a program runs, every key (ON and f included) only stops it. The pending lastFn and
    // parVal are kept.
    if (state.prgRun) {
        Decision stop;
        stop.kind = Kind::Stop;
        stop.lastFn = state.lastFn;
        stop.parVal = state.parVal;
        return stop;
    }
    // While off, any key but ON only clicks, and the pending prefix is kept.
    if (state.off && code != 41) {
        Decision ignored;
        ignored.click = true;
        ignored.lastFn = state.lastFn;
        ignored.parVal = state.parVal;
        return ignored;
    }
    return Builder(code, state).Build();
}

Effect Carry(const Decision& decision) {
    if (decision.kind == Kind::Stop) {
        // Clearing the flag lets the next tick end the run. A paused run is stopped here directly.
        Calculator::bPrgRun = false;
        if (Calculator::bPause) {
            Calculator::StopPausedRun();
        }
        return Effect::None;
    }
    if (decision.click) {
        Global_Methods::PlaySound(0);
    }
    // This is set for every carried decision, so the prompt on show is always the one this key
    // left.
    Calculator::lblSeq = decision.lblSeq;
    for (const std::string& text : decision.speak) {
        Say(text);
    }
    Effect effect = Effect::None;
    switch (decision.kind) {
    case Kind::Prefix:
        Calculator::LastFn = decision.lastFn;
        Calculator::parVal = decision.parVal;
        break;
    case Kind::Store:
    case Kind::Run:
    case Kind::Immediate: {
        // The pending error is set aside while the sequence runs, so the bError checks inside
        // PressSequence see only this key's failure. It comes back when waiting is destroyed at
        // the end of this case.
        const Global_Methods::WaitingError waiting;
        effect = ImmediateEffect(decision.seq, Calculator::PressSequence(decision.seq));
        break;
    }
    case Kind::Stop:
    case Kind::Ignored:
        break;
    }
    // The mode is read after the press, so the speech reports the new program-mode state.
    if (decision.after == SpeakAfter::ProgramMode) {
        Say(Calculator::bPrgMode ? "ON" : "OFF");
    } else if (decision.after == SpeakAfter::Power && effect == Effect::Power) {
        Say(Global_Variables::bOFF ? "OFF" : "ON");
    }
    return effect;
}

Effect PressCode(int64_t code) {
    // The state is snapshotted, decided on and carried out in one call, for a single key press.
    return Carry(Decide(code, Current()));
}

} // namespace KeyDispatch
