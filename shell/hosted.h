// What the application shell hosts but other parts of the program provide:
// the three panels, the keyboard capture, and the windows of the File menu.
// The shell reaches them only through this interface: FrontEnd provides
// the real ones, and a benchmark can build the shell with plain widgets.
#pragma once

#include <QWidget>

#include <functional>

#include "toolkit/save_progress.h"

namespace Shell {

class Hosted {
  public:
    virtual ~Hosted() = default;

    // Creates the front panel (once) and installs it in
    // Global_Variables::objCalc.
    virtual void CreatePanels() = 0;
    virtual QWidget* CalcPanel() = 0;
    // The tape and memory panels, each made at its first call and installed
    // in Global_Variables::objTape or objMem, then embedded and opened as
    // OpenPanels says: a panel the window does not show costs its start
    // nothing.
    virtual QWidget* TapePanel() = 0;
    virtual QWidget* MemoryPanel() = 0;
    // Whether TapePanel or MemoryPanel has made its panel.
    virtual bool TapePanelMade() const = 0;
    virtual bool MemoryPanelMade() const = 0;
    // Called once the main window has embedded the front panel: the tape
    // and memory panels go into `host` and open there (the tape loads its
    // file, the memory panel fills its lists), those made already at once,
    // the others when they are made. The tape, which holds the rows of its
    // file whether it is shown or not, is made once `host` has been drawn
    // if nothing has asked for it before.
    virtual void OpenPanels(QWidget* host) = 0;
    // Scales the front panel's controls for its new size, drawn at `scale`.
    virtual void CalcPanelResized(double /*scale*/) {}
    // Lays out the memory panel's lists for its new size.
    virtual void MemoryPanelResized() {}
    // The widget that holds the keyboard focus and turns typed characters
    // into key presses; embedded out of sight in the main window.
    virtual QWidget* KeyCapture() = 0;
    // Each key's help tag names its typed character.
    virtual void UpdateHelpTags() {}
    // Opens the display's menu (Copy, Paste, Clear) from the keyboard.
    virtual void OpenDisplayMenu() {}

    // File > Settings...
    virtual void ShowSettingsWindow() = 0;
    // File > Save... (all five groups chosen) and Open...: the user's memory
    // files (".q7n"), named as memory_files/ and the memory panel name them;
    // not "Memory.txt", the machine state file saved at the quit.
    virtual void ShowSaveDialog() = 0;
    virtual void MemoryLoad() = 0;

    // The quit's first step: from now on nothing reaches the calculator
    // from the panels (a program running is stopped as a key stops it).
    virtual void StandStill() {}
    // Shut-down, after "Settings.txt" and "Memory.txt": the tape's save of
    // its file in its halves; the tape stands still from this call until the
    // last half has run, which returns the message of a failed save, or an
    // empty text. `waits`, when given, is called where the work runs before
    // the save waits for another program to let go of the file.
    virtual SaveProgress::Halves TapeSave(std::function<void()> waits) = 0;
};

} // namespace Shell
