// What the application shell hosts but other parts of the program provide:
// the three panels, the keyboard capture, and the windows of the File menu.
// The shell reaches them only through this interface: FrontEnd provides
// the real ones, and a benchmark can build the shell with plain widgets.
#pragma once

#include <QWidget>

namespace Shell {

class Hosted {
  public:
    virtual ~Hosted() = default;

    // Creates the three panels (once) and installs them in
    // Global_Variables::objCalc, objTape and objMem.
    virtual void CreatePanels() = 0;
    virtual QWidget* CalcPanel() = 0;
    virtual QWidget* TapePanel() = 0;
    virtual QWidget* MemoryPanel() = 0;
    // Called after the main window has embedded the panels: the tape opens
    // (loads its file) and the memory panel fills its lists.
    virtual void OpenPanels() = 0;
    // Scales the front panel's controls for its new size.
    virtual void CalcPanelResized() {}
    // Lays out the memory panel's lists for its new size.
    virtual void MemoryPanelResized() {}
    // The widget that holds the keyboard focus and turns typed characters
    // into key presses; embedded out of sight in the main window.
    virtual QWidget* KeyCapture() = 0;
    // Each key's help tag names its typed character.
    virtual void UpdateHelpTags() {}

    // File > Settings..., Save... (all five groups chosen) and Open...
    virtual void ShowSettingsWindow() = 0;
    virtual void ShowMemoryFileDialog() = 0;
    virtual void LoadMemoryFile() = 0;

    // Shut-down, after "Settings.txt" and "Memory.txt": the tape writes its
    // file. Returns the message of a failed save, or an empty text.
    virtual QString SaveTape() = 0;
};

} // namespace Shell
