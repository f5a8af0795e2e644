// A notice is said once as it shows and once each time its text changes:
// never again for the same text, nothing while it is hidden (it is said as
// it shows), and always as a notification, which a reader says as it comes.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QLabel>
#include <QWidget>

#include <vector>

#include "toolkit/reader_listens.h"
#include "toolkit/reader_notice.h"

namespace {

class ReaderNoticeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ReaderListens::StandIn([this](QAccessibleEvent& event) {
            if (event.type() == QAccessible::ObjectShow)
                said.push_back(event.accessibleInterface()->text(QAccessible::Name));
        });
    }
    void TearDown() override { ReaderListens::StandIn({}); }

    std::vector<QString> said;
};

TEST_F(ReaderNoticeTest, ANoticeIsSaidOnceForEachTextItShows) {
    // Made over a window on screen, as a note is: hidden until shown.
    QWidget window;
    window.show();
    auto* note = new QLabel(&window);
    ReaderNotice::Make(note);
    note->setText(QStringLiteral("Saving the settings…"));
    ReaderNotice::Tell(note);
    EXPECT_TRUE(said.empty()) << "hidden, it is said as it shows";
    note->show();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(note);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Notification);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Saving the settings…"));

    ReaderNotice::Tell(note);
    EXPECT_TRUE(said.empty()) << "the text it showed with is not said again";
    note->setText(QStringLiteral("Saving the paper tape…"));
    ReaderNotice::Tell(note);
    note->setAccessibleName(QStringLiteral("Saving the paper tape…"));
    ReaderNotice::Tell(note);
    note->setText(QStringLiteral("Saving the calculator's memory…"));
    note->setAccessibleName(QStringLiteral("Saving the calculator's memory…"));
    ReaderNotice::Tell(note);
    EXPECT_EQ(said, (std::vector<QString>{QStringLiteral("Saving the paper tape…"),
                                          QStringLiteral("Saving the calculator's memory…")}));
}

} // namespace
