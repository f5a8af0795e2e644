// The seams of the memory panel's context menus: how a menu is shown, and
// the memory files its "Load File..." and "Save File..." items reach. Tests
// put their own in place and answer without a real pop-up or dialog.
#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

#include "memory_edits.h"

namespace Gui {

class MenuPresenter {
  public:
    virtual ~MenuPresenter() = default;
    // Shows the items ("-" is a separator) at `at`, a place on the screen.
    // `chosen` gets the text of the item picked, after the menu has closed;
    // a dismissed menu never calls it. May return before the choice is made.
    virtual void Present(QWidget* parent, const std::vector<std::string>& items, const QPoint& at,
                         std::function<void(const std::string&)> chosen) = 0;
};

// A real pop-up menu, not modal: the choice arrives through the event loop.
class PopupMenuPresenter final : public MenuPresenter {
  public:
    void Present(QWidget* parent, const std::vector<std::string>& items, const QPoint& at,
                 std::function<void(const std::string&)> chosen) override;
};

class MemoryFilePort {
  public:
    virtual ~MemoryFilePort() = default;
    // Lets the user pick a memory file and loads every group it holds.
    virtual void MemoryLoad() = 0;
    // Shows the save dialog with only the group of the list that asked
    // checked (never the settings).
    virtual void ShowSaveDialog(MemoryEdits::List from) = 0;
};

// The memory files of the File menu: the same open dialog and the same one
// data-group dialog.
class FileActionsPort final : public MemoryFilePort {
  public:
    void MemoryLoad() override;
    void ShowSaveDialog(MemoryEdits::List from) override;
};

} // namespace Gui
