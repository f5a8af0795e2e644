// The settings window's host over the application's own front panel: the
// frame, the key faces and the keys' help tags are the panel's; what the
// main window does after Defaults (panels shown, menu check marks) is
// handed in by whoever owns the main window.
#pragma once

#include <functional>

#include "settings/settings_host.h"

namespace Gui {

class CalcContainer;

class PanelSettingsHost final : public SettingsHost {
  public:
    explicit PanelSettingsHost(CalcContainer& panel, std::function<void()> settingsReset = {});

    void RepaintFrame() override;
    void UpdKeyImgs() override;
    void SetKeyHelpTag(int index, const std::string& tag) override;
    void SettingsReset() override;

  private:
    CalcContainer& panel_;
    std::function<void()> settingsReset_;
};

} // namespace Gui
