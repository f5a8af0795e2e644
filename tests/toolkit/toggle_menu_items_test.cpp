// An item of a pop-up menu that can be ticked reads as one when it is not
// ticked: the platform's bridge tells a reader only that an item is ticked.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAction>
#include <QMenu>

#include "toolkit/toggle_menu_items.h"

namespace {

TEST(ToggleMenuItems, AnItemThatCanBeTickedSaysWhetherItIs) {
    ToggleMenuItems::ReadTheirState();
    QMenu menu;
    QAction* command = menu.addAction(QStringLiteral("&Increase Size"));
    QAction* toggle = menu.addAction(QStringLiteral("Paper &Tape"));
    toggle->setCheckable(true);
    toggle->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));

    QAccessibleInterface* item = QAccessible::queryAccessibleInterface(toggle);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->role(), QAccessible::MenuItem);
    EXPECT_EQ(item->text(QAccessible::Name), "Paper Tape not checked");
    EXPECT_TRUE(item->state().checkable);
    EXPECT_FALSE(item->state().checked);
    toggle->setChecked(true);
    EXPECT_EQ(item->text(QAccessible::Name), "Paper Tape") << "ticked: the reader says \"checked\" itself";
    EXPECT_TRUE(item->state().checked);
    EXPECT_EQ(item->text(QAccessible::Accelerator),
              QKeySequence(QStringLiteral("Ctrl+T")).toString(QKeySequence::NativeText));
    // In its menu where the toolkit's own item would be.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&menu);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(item->parent(), list);
    EXPECT_EQ(list->indexOfChild(item), 1);
    EXPECT_EQ(list->child(1), item);
    // A command is the toolkit's own item, named as shown.
    QAccessibleInterface* plain = list->child(0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->object(), command);
    EXPECT_EQ(plain->text(QAccessible::Name), "Increase Size");
    // Pressed by a reader, it ticks and unticks as a click does.
    ASSERT_NE(item->actionInterface(), nullptr);
    item->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_FALSE(toggle->isChecked());
}

} // namespace
