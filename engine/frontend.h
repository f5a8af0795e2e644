// The engine's only door to the front end. The Qt panels implement these
// interfaces and install themselves in Global_Variables at start-up; until
// then (and in tests that install nothing) calls land on silent defaults.
#pragma once

#include <string>

// What Global_Variables::objTape points to: the paper tape.
class TapeContainer {
  public:
    virtual ~TapeContainer() = default;
    // One tape row: keystroke text (right-aligned column) and display text.
    virtual void PrintKey(const std::string& keys, const std::string& display) = 0;
};

// What Global_Variables::objCalc points to: the front panel's display and
// its two timers.
class CalcContainer {
  public:
    virtual ~CalcContainer() = default;
    // Draws a text on the display at once without storing it in dspLine.
    virtual void DspNumber(const std::string& text) = 0;
    virtual void SetDisplayVisible(bool visible) = 0;
    // Redraws dspLine and the annunciators.
    virtual void UpdateDisplay() = 0;
    // Program-run timer: 100 ms, repeating; start restarts the period.
    virtual void StartRunTimer() = 0;
    virtual void StopRunTimer() = 0;
    // Pause timer: 2000 ms, single shot.
    virtual void StartPauseTimer() = 0;
    virtual void StopPauseTimer() = 0;
    // Called after every line of a fast-mode burst, from inside RunTick.
    // It must not run the event loop re-entrantly (a nested loop would hand
    // a key release, a menu action or a file load a machine state that is
    // mid-step). To keep the window answering during a long burst, it ends
    // the burst with Calculator::EndBurst once the burst has had its share
    // of time: the tick returns, queued input is handled by the event loop
    // as usual (a key press stops the run), and the run goes on at the next
    // tick. A tick started from here anyway does nothing.
    virtual void YieldToEvents();
};

// What Global_Variables::objMem points to: the memory panel.
class MemoryContainer {
  public:
    virtual ~MemoryContainer() = default;
    virtual void UpdValues() = 0;
};

// Sound, speech and the modal alert.
class SystemServices {
  public:
    virtual ~SystemServices() = default;
    // Plays a sound resource ("Click.wav") at volume 0..100 without waiting.
    // A sound that cannot be loaded or played is silently skipped.
    virtual void PlaySound(const std::string& resource, int volume) = 0;
    // Queued behind speech in progress, never interrupting it.
    virtual void Speak(const std::string& text) = 0;
    // The error alert: the stop icon, an empty window title, the text and
    // one "Ok" button. It is reached from inside a key release, a run tick or
    // a burst (through Global_Methods::ShowErrorMessage), so it must queue
    // the alert to the event loop and return at once: no modal box and no
    // nested event loop here.
    virtual void ShowStopAlert(const std::string& text) = 0;
    // Whether an alert asked for is still queued or open. While one is, the
    // error it reports stays pending (Global_Variables::bError), no key
    // reaches the calculator and no release reports the error again; the
    // front end calls Global_Methods::AlertClosed once the last one is
    // closed. False by default: the error counts as reported when
    // ShowStopAlert returns.
    virtual bool AlertOpen() const;
};

namespace Frontend {
// Silent stand-ins used until a front end installs itself.
TapeContainer& NullTape();
CalcContainer& NullCalc();
MemoryContainer& NullMem();
SystemServices& NullSystem();
} // namespace Frontend
