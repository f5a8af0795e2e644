// The prefix state machine of the front panel's keys: one press of key code
// c, given the pending prefix and the machine's modes, becomes a decision
// (what to click, draw, say and do) that Carry then carries out on the
// engine. Decide reads no global, so a test or a script can walk it; the
// front panel calls Carry between drawing the key down and redrawing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "keyboard.h"

namespace KeyDispatch {

inline constexpr int64_t kKeyCount = 39;

// The key code of key index 0..38 (the order of the panel's key controls),
// or -1 outside that range.
int64_t CodeOfIndex(int64_t index);

// What the press depends on.
struct State {
    std::string lastFn; // Calculator::LastFn: a pending prefix or a marker
    std::string parVal; // Calculator::parVal: digits collected by GTO
    bool prgMode = false;
    bool prgRun = false;
    bool off = false;
    bool delDigit = false; // Settings_Vars::bDelDigit
    bool speak = false;    // Settings_Vars::bSpeak
    bool onKeyQuit = false;
};

// The state as the engine's globals hold it now.
State Current();

// Whether the keyboard's auto-repeat presses key code c again while it is
// held. The keys that switch something (ON, R/S, f and g, in any of their
// forms) act once for each time they go down; every other key repeats, but
// for the held views (SST, BST, MEM, PREFIX), which the keyboard capture
// finds by what their press shows.
bool RepeatsWhenHeld(int64_t code);

enum class Kind {
    Stop,      // a program runs: the press only stops it
    Ignored,   // off (all keys but ON): only the click
    Prefix,    // a prefix or a collected digit: new lastFn, parVal, prompt
    Store,     // program mode: seq becomes the next program step
    Run,       // the key function of seq runs
    Immediate, // a key that acts at once in either mode and is never stored
};

// Texts whose choice depends on the key's own effect, spoken after it.
enum class SpeakAfter { Nothing, ProgramMode, Power };

struct Decision {
    Kind kind = Kind::Ignored;
    bool click = false; // the key click (sound 0)
    bool down = false;  // the key is drawn pressed until its release
    // The prompt after the press; untouched when a run is stopped.
    std::string lblSeq;
    // Prefix: the new pending value and digits.
    std::string lastFn;
    std::string parVal;
    // Store, Run, Immediate: the complete sequence, written as
    // Calculator::PressSequence takes it.
    std::string seq;
    std::vector<std::string> speak; // before the action, in order
    SpeakAfter after = SpeakAfter::Nothing;
    friend bool operator==(const Decision&, const Decision&) = default;
};

Decision Decide(int64_t code, const State& state);

// What the front panel itself must do after Carry.
enum class Effect {
    None,
    Quit,           // ON set to quit
    Power,          // ON switched the calculator off or on: menus follow bOFF
    HelpPage,       // f ON
    SettingsWindow, // g ON
    Brightness,     // f − or f +: the display frame repaints
};

// Carries a decision out on the engine: stops a run, plays the click, sets
// the prompt and the pending prefix, speaks, stores or runs the sequence.
// Drawing the key is the caller's (between Decide and Carry). An error still
// waiting for its report is kept aside while the key runs, so the key acts
// as usual, and a key function that fails leaves no prefix pending, neither
// the one it completed nor the one it broke (Executor::CallKey).
Effect Carry(const Decision& decision);

// Decide and Carry in one, for a caller that draws nothing.
Effect PressCode(int64_t code);

} // namespace KeyDispatch
