#include "panel_settings_host.h"

#include <QString>

#include "panel/calc_container.h"
#include "pictures/design_table.h"

namespace Gui {

PanelSettingsHost::PanelSettingsHost(CalcContainer& panel, std::function<void()> settingsReset)
    : panel_(panel), settingsReset_(std::move(settingsReset)) {}

void PanelSettingsHost::RepaintFrame() {
    // The frame's paint draws it for the digit count in the display colour
    // and fits the display's width to it.
    panel_.backFrame()->update();
}

void PanelSettingsHost::UpdKeyImgs() {
    panel_.UpdKeyImgs();
}

void PanelSettingsHost::SetKeyHelpTag(int index, const std::string& tag) {
    if (index < 0 || index >= static_cast<int>(PanelDesign::kKeys.size())) {
        return;
    }
    panel_.Key(index)->SetHelpTag(tag);
}

void PanelSettingsHost::SettingsReset() {
    if (settingsReset_) {
        settingsReset_();
    }
}

} // namespace Gui
