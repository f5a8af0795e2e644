// The keyboard's way among the main window's three parts and its menu bar,
// none of it taking a key the calculator may be given (every character code
// is one): F6 and Shift+F6 move the focus round the calculator, the paper
// tape and the memory panel, those shown; in a side panel Tab and Shift+Tab
// go round its own controls and Escape returns to the calculator; the Menu
// key and Shift+F10 open the menu of the part with the focus (the display's
// menu for the calculator). F10 opens the first menu of the menu bar, and
// Alt pressed and let go alone gives the bar the focus, as in any desktop
// program: there the arrows, Return and Space open and walk the menus, and
// Escape (or Alt again) goes back; any other key that types a character
// leaves the bar and reaches the calculator, so that no typed key is lost.
// While the calculator has the focus, every typed key reaches it.
#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QKeyEvent;
class QMenuBar;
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
    // F10: the menu bar's first menu shown, opened.
    void OpenMenuBar();

  signals:
    // A widget of the window took the focus that is neither the keyboard
    // capture, nor a control of a shown side panel, nor the menu bar for
    // its keys (Alt let go alone).
    void strayed();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The shown panel that holds `widget`, or nullptr.
    QWidget* PanelOf(const QWidget* widget) const;
    // The window's menu bar, or nullptr.
    QMenuBar* MenuBar() const;
    // Whether `widget` is the menu bar, holding the focus with a menu
    // highlighted for the keys to open.
    bool MenuBarInUse(const QWidget* widget) const;
    // A key pressed while the menu bar holds the focus: one that types a
    // character, but for Return, Space and Escape, which act on the bar, is
    // given to the calculator, with the focus. Returns whether it was.
    bool KeyFromMenuBar(QKeyEvent* key);
    QList<QWidget*> ShownPanels() const;
    void FocusChanged(QWidget* now);

    QWidget* window_;
    Parts parts_;
    QShortcut* escape_ = nullptr;
};

} // namespace Shell
