// A note the program makes on its own takes no focus: a screen reader reads
// it as a notification as it shows, rather than count it, each time it names
// the window, as a dialog left open that it never read.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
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

// On a large screen a box is as wide as a long text reads well, and shows
// all of it, in lines; a short text stays one line, the box no wider.
TEST(NoteBox, ABoxShowsItsWholeTextInLinesOfAReadableLength) {
    QWidget owner;
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    const QString folder =
        QStringLiteral("\"/home/alexandra/.local/share/OrvaneSoftware/Orvane-Q7N Classic\"");
    const struct {
        const char* rule;
        QString text;
        bool lines;
    } cases[] = {
        {"a short text: one line", QStringLiteral("The tape is full."), false},
        {"a long text: lines",
         QStringLiteral("The data folder %1 is in use by Orvane-Q7N Classic on the computer "
                        "\"faraway-host\", says its lock file %1.\n\nIf no copy runs "
                        "there, start anyway: this copy takes the folder over.")
             .arg(folder),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        NoteBox::Show(&owner, QStringLiteral("Orvane-Q7N Classic"), c.text);
        const auto boxes = owner.findChildren<QMessageBox*>();
        ASSERT_EQ(boxes.size(), 1);
        QMessageBox* box = boxes.front();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), c.text);
        if (c.lines) {
            EXPECT_GE(box->width(), 500);
            EXPECT_TRUE(label->wordWrap());
            EXPECT_LE(label->heightForWidth(label->width()), label->height());
        } else {
            EXPECT_LT(box->width(), 500);
            EXPECT_LE(label->fontMetrics().horizontalAdvance(c.text), label->width());
        }
        delete box;
    }
}

} // namespace
