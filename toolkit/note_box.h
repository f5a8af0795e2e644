// The program's message boxes: a note it makes on its own (a damaged
// picture, a tape that could not be read whole, a full tape) while the user
// may be typing to the calculator, and a box the program waits on.
#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

namespace NoteBox {

// Every box shows its text whole on its screen: in a box as wide as the
// screen's room takes where it is too high for a box of the usual width,
// and with the paths it quotes shortened where even that is too high (a
// reader still gets the whole text). A box of a window opens over it on its
// screen; a box before there is a window opens in the middle of the main
// screen, where the calculator's window opens.

// Shows text in a warning box beside owner and returns at once. The box is
// neither modal nor activated, so the keys typed next still reach the
// window that had them; it deletes itself when closed.
void Show(QWidget* owner, const QString& title, const QString& text);

// Shows `box`, a box of `owner` (its parent, or null) not yet shown, over
// its owner within the screen the owner stands on (OnScreen::FitToOwner),
// waits for its answer and deletes it; a box whose owner goes while it is
// open goes with it. Returns the role of the button that answered it;
// NoRole when the box went with its owner.
QMessageBox::ButtonRole ChosenRole(QMessageBox* box, QWidget* owner);

// Shows text in a box of `owner` with `icon` and an OK button, as ChosenRole
// shows a box, and returns once it is closed.
void ShowUntilClosed(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text);

} // namespace NoteBox
