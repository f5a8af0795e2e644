// What the front panel's keys ask of the application around them: the help
// page (f ON), the settings window (g ON), the menus that ON hides and
// shows, and quitting (ON set to quit). Each is asked from inside a key
// handler, so an implementation queues anything modal to the event loop.
#pragma once

namespace Gui {

class PanelActions {
  public:
    virtual ~PanelActions() = default;
    virtual void OpenHelpPage() = 0;
    virtual void ShowSettingsWindow() = 0;
    // File, Edit and View, in that order.
    virtual void SetMenusVisible(bool visible) = 0;
    // Through the application's quit path, which saves the files.
    virtual void Quit() = 0;
};

// Until the main window installs its own: the help page opens in the
// system's browser, quitting asks the application to quit, the rest waits
// for the windows that own it.
class DefaultPanelActions final : public PanelActions {
  public:
    void OpenHelpPage() override;
    void ShowSettingsWindow() override {}
    void SetMenusVisible(bool) override {}
    void Quit() override;
};

} // namespace Gui
