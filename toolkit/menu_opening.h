// How a context menu opens: from the keyboard (the Menu key, Shift+F10) with
// its first item active, so that a screen reader reads it and Return takes
// it at once; from the mouse with none, as menus open under the pointer.
#pragma once

class QMenu;

namespace MenuOpening {

// Called right after the menu pops up. A menu opened while no mouse button
// is held came from the keyboard.
void ActivateFirstFromKeyboard(QMenu* menu);

} // namespace MenuOpening
