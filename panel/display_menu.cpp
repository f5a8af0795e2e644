// The display's context menu: copy X, paste a number into X, clear X.
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include "engine/calculator.h"
#include "engine/clear_keys.h"
#include "engine/global_variables.h"
#include "panel/calc_container.h"
#include "panel/clipboard_number.h"
#include "panel/paste_into_x.h"
#include "toolkit/guarded.h"
#include "toolkit/menu_opening.h"

namespace Gui {

namespace {

// Built anew at every press and dropped once it closes.
class PopupMenu final : public DisplayMenu {
  public:
    explicit PopupMenu(QWidget* owner) : owner_(owner) {}
    void Open(const QPoint& globalPos, std::function<void(const QString& item)> chosen) override {
        auto* menu = new QMenu(owner_);
        // Hidden by a choice or a dismissal alike; the choice is handed on
        // before the deferred delete runs.
        QObject::connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
        menu->addAction(QStringLiteral("Copy"));
        menu->addAction(QStringLiteral("Paste"));
        menu->addSeparator();
        menu->addAction(QStringLiteral("Clear"));
        QObject::connect(menu, &QMenu::triggered, owner_,
                         [chosen = std::move(chosen)](QAction* action) { chosen(action->text()); });
        menu->popup(globalPos);
        MenuOpening::ActivateFirstFromKeyboard(menu);
        MenuOpening::TellFocusOnClose(menu);
    }

  private:
    QWidget* owner_;
};

} // namespace

void CalcContainer::Display_MouseDown(const QPoint& globalPos) {
    if (!menu_)
        menu_ = std::make_unique<PopupMenu>(this);
    menu_->Open(globalPos,
                [this](const QString& item) { Guarded("display menu", [&] { DisplayMenuChosen(item); }); });
}

void CalcContainer::DisplayMenuChosen(const QString& item) {
    if (still_ && item != QLatin1String("Copy"))
        return;
    if (item == QLatin1String("Copy")) {
        // Copying changes nothing: a number being typed stays open and the
        // lift stays as the last key left it.
        QGuiApplication::clipboard()->setText(ClipboardText(Calculator::Stk[1]));
        return;
    } else if (item == QLatin1String("Paste")) {
        PasteIntoX();
        return;
    } else if (item == QLatin1String("Clear")) {
        Calculator::Key35();
    } else {
        return;
    }
    Calculator::EndOfEditing();
    Global_Variables::objCalc->UpdateDisplay();
}

} // namespace Gui
