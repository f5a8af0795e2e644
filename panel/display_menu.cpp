// The display's context menu: copy X, paste a number into X, clear X.
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include "engine/calculator.h"
#include "engine/clear_keys.h"
#include "engine/global_methods.h"
#include "engine/global_variables.h"
#include "panel/calc_container.h"
#include "panel/clipboard_number.h"

namespace Gui {

namespace {

class PopupMenu final : public DisplayMenu {
  public:
    QString Choose(const QPoint& globalPos) override {
        QMenu menu;
        menu.addAction(QStringLiteral("Copy"));
        menu.addAction(QStringLiteral("Paste"));
        menu.addSeparator();
        menu.addAction(QStringLiteral("Clear"));
        const QAction* chosen = menu.exec(globalPos);
        return chosen != nullptr ? chosen->text() : QString();
    }
};

} // namespace

void CalcContainer::Display_MouseDown(const QPoint& globalPos) {
    if (!menu_)
        menu_ = std::make_unique<PopupMenu>();
    const QString item = menu_->Choose(globalPos);
    if (!item.isEmpty())
        DisplayMenuChosen(item);
}

void CalcContainer::DisplayMenuChosen(const QString& item) {
    if (item == QLatin1String("Copy")) {
        QGuiApplication::clipboard()->setText(ClipboardText(Calculator::Stk[1]));
    } else if (item == QLatin1String("Paste")) {
        const std::optional<double> value = ClipboardNumber(QGuiApplication::clipboard()->text());
        if (!value) {
            // Refused like a key number entry cannot take: nothing changes.
            Global_Methods::PlaySound(-1);
            return;
        }
        if (Calculator::bLift)
            Calculator::LiftStack();
        Calculator::Stk[1] = *value;
        if (Global_Variables::bPrint)
            Global_Variables::objTape->PrintKey("Paste", Global_Methods::Display(*value));
    } else if (item == QLatin1String("Clear")) {
        Calculator::Key35();
    } else {
        return;
    }
    Calculator::EndOfEditing();
    Global_Variables::objCalc->UpdateDisplay();
}

} // namespace Gui
