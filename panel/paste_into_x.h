// The paste of the display's menu and of the Edit menu, one action for both.
#pragma once

namespace Gui {

// The clipboard's number goes into X as a finished number entry (the stack
// lifts where an entry would lift it; "Paste" and the number go on the tape
// while printing) and the display is drawn anew. A clipboard text that is
// no number sounds the error tone and changes nothing.
void PasteIntoX();

} // namespace Gui
