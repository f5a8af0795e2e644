/*
 * PanelFocus adds window-wide shortcuts that call Cycle, OpenMenu, OpenMenuBar and
 * BackToCalculator, and follows the application's focus changes. Each change decides whether
 * Escape is live (only inside a shown panel), installs this object as an event filter on that
 * panel or on a menu bar in use, or emits strayed for another widget of the window that is not the
 * capture. The filter then hands the focus back to the calculator when a panel holding it hides,
 * and passes character keys from the menu bar to the capture. Panels are read afresh through Parts
 * on each use, so panels made or shown later are found without further setup.
 */
#include "panel_focus.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenuBar>
#include <QShortcut>
#include <QWidget>

#include "keyboard_capture.h"
#include "toolkit/focus_cycle.h"

namespace Shell {

namespace {

// Window context fires wherever the focus is inside this window and in no other window; with
// auto-repeat off, holding F6 moves one step, not many.
QShortcut* MakeShortcut(QWidget* window, QKeySequence keys, std::function<void()> act) {
    auto* shortcut = new QShortcut(keys, window);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setAutoRepeat(false);
    // With the window as context, the connection ends when the window is destroyed.
    QObject::connect(shortcut, &QShortcut::activated, window, std::move(act));
    return shortcut;
}

} // namespace

PanelFocus::PanelFocus(QWidget* window, Parts parts)
    : QObject(window), window_(window), parts_(std::move(parts)) {
    MakeShortcut(window, QKeySequence(Qt::Key_F6), [this] { Cycle(true); });
    MakeShortcut(window, QKeySequence(Qt::SHIFT | Qt::Key_F6), [this] { Cycle(false); });
    MakeShortcut(window, QKeySequence(Qt::Key_Menu), [this] { OpenMenu(); });
    MakeShortcut(window, QKeySequence(Qt::SHIFT | Qt::Key_F10), [this] { OpenMenu(); });
    MakeShortcut(window, QKeySequence(Qt::Key_F10), [this] { OpenMenuBar(); });
    // Escape is a character the calculator may be given: it leaves a panel
    // only while the focus is in one.
    escape_ = MakeShortcut(window, QKeySequence(Qt::Key_Escape), [this] { BackToCalculator(); });
    escape_->setEnabled(false);
    // This object is the context, so the lambda is never called after PanelFocus is gone.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { FocusChanged(now); });
}

QList<QWidget*> PanelFocus::ShownPanels() const {
    QList<QWidget*> shown;
    for (QWidget* panel : parts_.panels()) {
        // A panel not yet made, hidden, or shown in another top-level window is left out of the
        // cycle.
        if (panel != nullptr && panel->isVisible() && panel->window() == window_)
            shown.append(panel);
    }
    return shown;
}

QWidget* PanelFocus::PanelOf(const QWidget* widget) const {
    if (widget == nullptr)
        return nullptr;
    for (QWidget* panel : ShownPanels()) {
        if (panel->isAncestorOf(widget))
            return panel;
    }
    return nullptr;
}

QMenuBar* PanelFocus::MenuBar() const {
    // Direct children only, so a menu bar inside a panel is never taken for the window's.
    return window_->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
}

bool PanelFocus::MenuBarInUse(const QWidget* widget) const {
    const QMenuBar* bar = MenuBar();
    // activeAction is set while a menu title is highlighted; a bar holding the focus with nothing
    // highlighted does not count as in use.
    return bar != nullptr && widget == bar && bar->activeAction() != nullptr;
}

void PanelFocus::FocusChanged(QWidget* now) {
    const bool inWindow = now != nullptr && now->window() == window_;
    QWidget* panel = inWindow ? PanelOf(now) : nullptr;
    escape_->setEnabled(panel != nullptr);
    if (panel == nullptr) {
        if (MenuBarInUse(now)) {
            // Its keys are looked at while it holds the focus. Installed
            // again it is still called once.
            now->installEventFilter(this);
        } else if (inWindow && now != parts_.capture()) {
            emit strayed();
        }
        return;
    }
    // A panel hidden with the focus in it hands the focus back. Installed
    // again it is still called once.
    panel->installEventFilter(this);
}

bool PanelFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && watched == MenuBar()) {
        return KeyFromMenuBar(static_cast<QKeyEvent*>(event));
    }
    if (event->type() == QEvent::Hide) {
        const auto* panel = static_cast<QWidget*>(watched);
        if (panel->isAncestorOf(window_->focusWidget()))
            BackToCalculator();
    }
    // The event still goes on to the panel or bar: the filter only watches.
    return QObject::eventFilter(watched, event);
}

void PanelFocus::Cycle(bool forward) {
    QWidget* capture = parts_.capture();
    const QList<QWidget*> panels = ShownPanels();
    // The calculator first, then the panels.
    const qsizetype parts = panels.size() + 1;
    qsizetype at = 0;
    // A focus outside every shown panel (the capture, the menu bar, or none) counts as place 0,
    // the calculator's.
    if (QWidget* panel = PanelOf(window_->focusWidget()))
        at = panels.indexOf(panel) + 1;
    for (qsizetype step = 1; step <= parts; ++step) {
        // Example with two panels: parts is 3; from the second panel (at 2) forward gives (2+1)%3
        // = 0, the calculator; from the calculator backward gives (0+3-1)%3 = 2, the second panel.
        const qsizetype to = (at + (forward ? step : parts - step)) % parts;
        if (to == 0) {
            BackToCalculator();
            return;
        }
        QWidget* panel = panels[to - 1];
        // The control that had the focus last in the panel, which keeps
        // that knowledge while the focus is elsewhere.
        QWidget* control = panel->focusWidget();
        // The remembered control may since have been hidden or disabled, so the panel's first
        // focusable control is used instead; a panel with none is skipped by the next step.
        if (control == nullptr || !control->isVisibleTo(panel) || !control->isEnabled())
            control = FocusCycle::First(panel);
        if (control != nullptr) {
            control->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
    if (capture != nullptr)
        capture->setFocus(Qt::OtherFocusReason);
}

void PanelFocus::OpenMenu() {
    QWidget* focused = window_->focusWidget();
    // No focus, or the calculator's, opens the display's menu; without a displayMenu nothing
    // opens.
    if (focused == nullptr || focused == parts_.capture()) {
        if (parts_.displayMenu)
            parts_.displayMenu();
        return;
    }
    // A panel's control opens its own menu, where it has one.
    const QRect area = focused->rect();
    // A keyboard-reason context menu event at the control's centre, in local and global
    // coordinates; a control with no menu of its own ignores it and nothing opens.
    QContextMenuEvent menu(QContextMenuEvent::Keyboard, area.center(), focused->mapToGlobal(area.center()));
    QApplication::sendEvent(focused, &menu);
}

bool PanelFocus::KeyFromMenuBar(QKeyEvent* key) {
    QWidget* capture = parts_.capture();
    if (capture == nullptr || !MenuBarInUse(QApplication::focusWidget()) ||
        QApplication::activePopupWidget() != nullptr) {
        return false;
    }
    const std::optional<int64_t> code = KeyboardCapture::CharacterCode(*key);
    // 13, 27 and 32 are Return, Escape and Space, which stay with the bar; a key that types no
    // character stays too.
    if (!code || *code == 13 || *code == 27 || *code == 32) {
        return false;
    }
    // The focus moves first, so the bar leaves its highlighted state and the capture holds the
    // focus while it handles the key; returning true keeps the bar from also acting on it.
    capture->setFocus(Qt::OtherFocusReason);
    QApplication::sendEvent(capture, key);
    return true;
}

void PanelFocus::OpenMenuBar() {
    QMenuBar* bar = MenuBar();
    if (bar == nullptr) {
        return;
    }
    for (QAction* menu : bar->actions()) {
        // While the calculator is off its menus are hidden: nothing opens.
        if (menu->isVisible() && menu->isEnabled() && menu->menu() != nullptr) {
            bar->setActiveAction(menu);
            return;
        }
    }
}

void PanelFocus::BackToCalculator() {
    // Before the capture is made, Escape and the cycle's step back to the calculator do nothing.
    if (QWidget* capture = parts_.capture())
        capture->setFocus(Qt::OtherFocusReason);
}

} // namespace Shell
