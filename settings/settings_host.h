// What the settings window needs of the application around it beyond the
// engine's front-end interfaces: the front panel's frame, key faces and key
// help tags, the main window's panels and menus, and a plain message box.
// The application installs its own; until then every call is a no-op but
// the message box.
#pragma once

#include <string>

namespace Gui {

class SettingsHost {
  public:
    virtual ~SettingsHost() = default;
    // Repaints the top frame: the frame for nDigits in colorDsp, and the
    // display canvas sized to it.
    virtual void RepaintFrame() {}
    // Cuts the key faces again (the CLX and minus keys follow bDelDigit).
    virtual void UpdKeyImgs() {}
    // The tooltip of front-panel key `index` (0..38).
    virtual void SetKeyHelpTag(int index, const std::string& tag) {
        (void)index;
        (void)tag;
    }
    // After every setting was reset: the panels shown and the menu check
    // marks follow bWinTape, bWinMem and the other settings.
    virtual void SettingsReset() {}
    // A plain message box, shown after the handler that asks for it has
    // returned.
    virtual void ShowMessage(const std::string& text);
};

// The installed host; never null. Installing nullptr puts the default back.
SettingsHost& Host();
void SetSettingsHost(SettingsHost* host);

} // namespace Gui
