// A note the program makes on its own (a damaged picture, a tape that could
// not be read whole, a full tape) while the user may be typing to the
// calculator.
#pragma once

#include <QString>

class QWidget;

namespace NoteBox {

// Shows text in a warning box beside owner and returns at once. The box is
// neither modal nor activated, so the keys typed next still reach the
// window that had them; it deletes itself when closed.
void Show(QWidget* owner, const QString& title, const QString& text);

} // namespace NoteBox
