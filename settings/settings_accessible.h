// What a screen reader learns of the settings window: a dialog, each pop-up
// a combo box named by the label of its row with its choice for a value.
#pragma once

namespace Gui {

namespace SettingsAccessible {

// Makes the interfaces of the settings window and its pop-ups; installed
// once by the first window made.
void Install();

} // namespace SettingsAccessible

} // namespace Gui
