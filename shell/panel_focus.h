// The keyboard's way among the main window's three parts, none of it taking
// a key the calculator may be given (every character code is one): F6 and
// Shift+F6 move the focus round the calculator, the paper tape and the
// memory panel, those shown; in a side panel Tab and Shift+Tab go round its
// own controls and Escape returns to the calculator; the Menu key and
// Shift+F10 open the menu of the part with the focus (the display's menu
// for the calculator). While the calculator has the focus, every typed key
// reaches it.
#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QShortcut;
class QWidget;

namespace Shell {

class PanelFocus final : public QObject {
    Q_OBJECT
  public:
    struct Parts {
        // The keyboard capture: the calculator's part.
        std::function<QWidget*()> capture;
        // The side panels in the order F6 reaches them after the
        // calculator, each only once it is made (nullptr before).
        std::function<QList<QWidget*>()> panels;
        // Opens the display's menu.
        std::function<void()> displayMenu;
    };

    PanelFocus(QWidget* window, Parts parts);

    // F6 (`forward`) and Shift+F6.
    void Cycle(bool forward);
    // The Menu key and Shift+F10.
    void OpenMenu();
    // Escape in a side panel.
    void BackToCalculator();

  signals:
    // A widget of the window took the focus that is neither the keyboard
    // capture nor a control of a shown side panel (the menu bar, once
    // Escape has closed one of its menus).
    void strayed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The shown panel that holds `widget`, or nullptr.
    QWidget* PanelOf(const QWidget* widget) const;
    QList<QWidget*> ShownPanels() const;
    void FocusChanged(QWidget* now);

    QWidget* window_;
    Parts parts_;
    QShortcut* escape_ = nullptr;
};

} // namespace Shell
