// The menu bar built from MenuTable: every menu and item is a QAction
// named after its entry, so that it is found by that name.
#pragma once

#include <QMenuBar>
#include <QString>

#include "menu_state.h"

class QAction;
class QWidget;

namespace Shell {

// The application's menu bar. While it holds the keyboard focus (Alt
// pressed and let go alone), the menu the arrows and Return act on is drawn
// as the title of an open menu is: the desktop's style draws it as any
// other, and the user would not see where the keys go.
class MainMenuBar final : public QMenuBar {
  public:
    using QMenuBar::QMenuBar;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// Fills an empty menu bar with the File, Edit and View menus. Shortcuts use
// the platform's command modifier (Ctrl, or Cmd on macOS); Increase Size
// also answers the platform's zoom-in key.
void BuildMenus(QMenuBar* bar);

// The menu (its menu action) or item of that name, or null.
QAction* FindEntry(const QMenuBar* bar, const QString& name);

// The actions of the table's entries, in its order.
using EntryActions = std::array<QAction*, MenuTable::kEntries.size()>;
EntryActions FindEntries(const QMenuBar* bar);

// Sets each item's enabled state and check mark as decided.
void ApplyMenuState(const EntryActions& actions,
                    const std::array<MenuState::ItemState, MenuTable::kEntries.size()>& states);

} // namespace Shell
