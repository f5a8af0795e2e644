// How a context menu opens: from the keyboard (the Menu key, Shift+F10) with
// its first item active, so that a screen reader reads it and Return takes
// it at once; from the mouse with none, as menus open under the pointer.
#pragma once

class QMenu;

namespace MenuOpening {

// Called right after the menu pops up. A menu opened while no mouse button
// is held came from the keyboard.
void ActivateFirstFromKeyboard(QMenu* menu);

// When the menu closes, a screen reader is told again where the focus is
// (the widget that has it, or the current cell of the list that has it):
// the reader hears the window activated as the menu goes and would take the
// window itself for the focus, searching all of it at the next key.
void TellFocusOnClose(QMenu* menu);

} // namespace MenuOpening
