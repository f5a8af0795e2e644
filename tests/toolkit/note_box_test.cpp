// A note the program makes on its own takes no focus: a screen reader reads
// it as a notification as it shows, rather than count it, each time it names
// the window, as a dialog left open that it never read.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QMessageBox>
#include <QTest>

#include "toolkit/note_box.h"

namespace {

TEST(NoteBox, AScreenReaderReadsANoteAsANotification) {
    QWidget owner;
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    const QString text = QStringLiteral("The tape could not be read whole.");
    NoteBox::Show(&owner, QStringLiteral("Orvane-Q7N Classic"), text);
    const auto boxes = owner.findChildren<QMessageBox*>();
    ASSERT_EQ(boxes.size(), 1);
    QAccessibleInterface* note = QAccessible::queryAccessibleInterface(boxes.front());
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->role(), QAccessible::Notification);
    EXPECT_EQ(note->text(QAccessible::Name), "Orvane-Q7N Classic");
    bool read = false;
    for (int i = 0; i < note->childCount(); ++i)
        read = read || note->child(i)->text(QAccessible::Name) == text;
    EXPECT_TRUE(read) << "the note's text is one of its children";
    // Any other message box stays as the toolkit makes it.
    QMessageBox other(QMessageBox::Critical, QString(), text, QMessageBox::Ok, &owner);
    EXPECT_NE(QAccessible::queryAccessibleInterface(&other)->role(), QAccessible::Notification);
    boxes.front()->close();
}

} // namespace
