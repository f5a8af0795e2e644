/*
 * Parses the clipboard text into a number and stores it in X (Stk[1]), as a finished key entry
 * would.
 */
#include "paste_into_x.h"

#include <QClipboard>
#include <QGuiApplication>

#include <optional>

#include "engine/calculator.h"
#include "engine/global_methods.h"
#include "engine/global_variables.h"
#include "panel/clipboard_number.h"

namespace Gui {

void PasteIntoX() {
    const std::optional<double> value = ClipboardNumber(QGuiApplication::clipboard()->text());
    if (!value) {
        // Refused like a key number entry cannot take: nothing changes.
        Global_Methods::PlaySound(-1);
        return;
    }
    // The stack lifts only when bLift is set, as for key entry; otherwise the pasted value
    // overwrites X.
    if (Calculator::bLift) {
        Calculator::LiftStack();
    }
    Calculator::Stk[1] = *value;
    if (Global_Variables::bPrint) {
        Global_Variables::objTape->PrintKey("Paste", Global_Methods::Display(*value));
    }
    // Editing ends before the redraw, so UpdateDisplay draws the new X.
    Calculator::EndOfEditing();
    Global_Variables::objCalc->UpdateDisplay();
}

} // namespace Gui
