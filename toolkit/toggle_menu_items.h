// A menu item that is ticked or not, as a screen reader reads it. The
// platform's bridge tells a reader only that an item is ticked, never that
// it can be, so a reader says "Paper Tape checked." of a ticked item and
// only "Paper Tape." of one that is not, as if it were a command: the item
// that is not ticked says so in its name ("Paper Tape not checked").
#pragma once

class QAction;
class QAccessibleInterface;
class QMenu;

namespace ToggleMenuItems {

// From now on, every item of a pop-up menu that can be ticked; installed
// once, before the menus are made.
void ReadTheirState();

// The interface of `action` in `menu` (for tests).
QAccessibleInterface* Make(QMenu* menu, QAction* action);

} // namespace ToggleMenuItems
