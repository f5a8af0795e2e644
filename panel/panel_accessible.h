// What a screen reader learns of the front panel: each key is a button
// named by the legend on its top ("7", "ENTER", "f") that presses the key as
// a click does, and the display is a text that reads what it shows, with an
// event at each change so that a reader can say the new number.
#pragma once

#include <QString>

class QWidget;

namespace Gui {

class CalcContainer;

namespace PanelAccessible {

// The legend on the top of key `index` (0..38), as a reader should say it;
// empty for an index with no key.
QString KeyName(int index);

// Makes the interfaces of the keys and of `panel`'s display; called by the
// panel when it is made.
void Install(const CalcContainer* panel);

// `entry`, the widget that holds the keyboard focus while keys are typed,
// reads as the calculator's entry: a text named "Calculator" holding what
// the display shows, told of each change as the display is.
void ReadsDisplay(QWidget* entry);

// Tells a running screen reader that the display now shows `shown` in place
// of `before`. Nothing is done while no reader listens.
void DisplayChanged(QWidget* display, const QString& before, const QString& shown);

} // namespace PanelAccessible

} // namespace Gui
