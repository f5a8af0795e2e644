// What a screen reader learns of the settings window: a dialog, each pop-up
// a combo box named by the label of its row with its choice for a value and
// a text, and told when the choice changes.
#pragma once

class QComboBox;

namespace Gui {

namespace SettingsAccessible {

// Makes the interfaces of the settings window and its pop-ups; installed
// once by the first window made.
void Install();

// A new choice in `popup` is told to a reader, once, while the window is
// shown.
void TellChoices(QComboBox* popup);

} // namespace SettingsAccessible

} // namespace Gui
