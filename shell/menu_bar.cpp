/*
 * Turns the MenuTable rows into the bar's menus and actions, each carrying its entry's name as
 * object name, and maps those names back to table positions so that the per-entry states from
 * MenuState::Decide reach the right actions. BuildMenus has to run first: FindEntry and
 * FindEntries only find, by name, what it created, and ApplyMenuState works on the array
 * FindEntries returns. The bar itself repaints its active title while it has the focus.
 */
#include "menu_bar.h"

#include <QAction>
#include <QKeySequence>
#include <QList>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionMenuItem>

namespace Shell {

// The style's own drawing comes first; only while the bar has the focus and some action is active
// is that title drawn again over it, with the selected and sunken states of an open menu's title.
void MainMenuBar::paintEvent(QPaintEvent* event) {
    QMenuBar::paintEvent(event);
    QAction* current = activeAction();
    if (!hasFocus() || current == nullptr) {
        return;
    }
    QPainter painter(this);
    QStyleOptionMenuItem option;
    initStyleOption(&option, current);
    option.rect = actionGeometry(current);
    option.state |= QStyle::State_Selected | QStyle::State_Sunken;
    style()->drawControl(QStyle::CE_MenuBarItem, &option, &painter, this);
}

namespace {

// The view need not end in a null character, so its length is passed explicitly.
QString Text(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Plus adds the platform's zoom-in bindings after Ctrl++, skipping any already in the list so that
// no sequence appears twice; a value outside the enum yields no shortcut.
QList<QKeySequence> Shortcuts(MenuTable::Shortcut shortcut) {
    using S = MenuTable::Shortcut;
    const auto command = [](Qt::Key key) { return QList<QKeySequence>{QKeySequence(Qt::CTRL | key)}; };
    switch (shortcut) {
    case S::None:
        return {};
    case S::O:
        return command(Qt::Key_O);
    case S::S:
        return command(Qt::Key_S);
    case S::Q:
        return command(Qt::Key_Q);
    case S::Z:
        return command(Qt::Key_Z);
    case S::C:
        return command(Qt::Key_C);
    case S::V:
        return command(Qt::Key_V);
    case S::T:
        return command(Qt::Key_T);
    case S::M:
        return command(Qt::Key_M);
    case S::Key1:
        return command(Qt::Key_1);
    case S::Key2:
        return command(Qt::Key_2);
    case S::Key3:
        return command(Qt::Key_3);
    case S::Plus: {
        QList<QKeySequence> keys = command(Qt::Key_Plus);
        for (const QKeySequence& zoom : QKeySequence::keyBindings(QKeySequence::ZoomIn)) {
            if (!keys.contains(zoom)) {
                keys << zoom;
            }
        }
        return keys;
    }
    case S::Minus:
        return command(Qt::Key_Minus);
    }
    return {};
}

// These roles let Qt move the item into the application menu where the platform has one; of the
// app items only mFileAbout becomes About, any other (mFileSettings) becomes Preferences.
QAction::MenuRole Role(MenuTable::Kind kind, std::string_view name) {
    if (kind == MenuTable::Kind::QuitItem) {
        return QAction::QuitRole;
    }
    if (kind == MenuTable::Kind::AppItem) {
        return name == "mFileAbout" ? QAction::AboutRole : QAction::PreferencesRole;
    }
    return QAction::NoRole;
}

} // namespace

// Each item goes into the latest Menu row above it, so the table has to open with a Menu row.
void BuildMenus(QMenuBar* bar) {
    QMenu* menu = nullptr;
    for (const MenuTable::Entry& entry : MenuTable::kEntries) {
        if (entry.kind == MenuTable::Kind::Menu) {
            menu = bar->addMenu(Text(entry.caption));
            menu->setObjectName(Text(entry.name));
            // The menu action carries the name as well, so FindEntry and FindEntries reach a menu
            // through its action.
            menu->menuAction()->setObjectName(Text(entry.name));
            continue;
        }
        // Separators get a name, role and (empty) shortcut list like any item.
        QAction* action = entry.kind == MenuTable::Kind::Separator ? menu->addSeparator()
                                                                   : menu->addAction(Text(entry.caption));
        action->setObjectName(Text(entry.name));
        action->setMenuRole(Role(entry.kind, entry.name));
        action->setShortcuts(Shortcuts(entry.shortcut));
        // The shortcuts work wherever the focus is in the main window.
        action->setShortcutContext(Qt::WindowShortcut);
    }
}

QAction* FindEntry(const QMenuBar* bar, const QString& name) {
    // A linear search over every action under the bar, menu actions included; the first of that
    // name is returned.
    for (QAction* action : bar->findChildren<QAction*>()) {
        if (action->objectName() == name) {
            return action;
        }
    }
    return nullptr;
}

EntryActions FindEntries(const QMenuBar* bar) {
    // Value-initialised, so an entry with no action of its name stays null; actions whose names
    // are not in the table are ignored.
    EntryActions actions{};
    for (QAction* action : bar->findChildren<QAction*>()) {
        const int i = MenuTable::IndexOf(action->objectName().toStdString());
        if (i >= 0) {
            actions[static_cast<size_t>(i)] = action;
        }
    }
    return actions;
}

void ApplyMenuState(const EntryActions& actions,
                    const std::array<MenuState::ItemState, MenuTable::kEntries.size()>& states) {
    for (size_t i = 0; i < MenuTable::kEntries.size(); ++i) {
        const MenuState::ItemState& state = states[i];
        // Menus and separators have neither part set and are skipped, as are entries with no
        // action found.
        if (!state.enabled && !state.checked) {
            continue;
        }
        QAction* action = actions[i];
        if (action == nullptr) {
            continue;
        }
        if (state.enabled) {
            action->setEnabled(*state.enabled);
        }
        if (state.checked) {
            // An action becomes checkable only once a check state is decided for it, so items
            // without one never show a mark.
            action->setCheckable(true);
            action->setChecked(*state.checked);
        }
    }
}

} // namespace Shell
