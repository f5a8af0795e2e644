// The note over the window while the quit's saves run: what it says, and
// its offer to stop waiting for a save that makes no progress.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <chrono>

#include "shell/saving_note.h"
#include "toolkit/save_progress.h"

namespace {

using namespace std::chrono_literals;
using Shell::QuitSignals;
using Shell::SavingNote;

QLabel* Note(const QWidget& window) {
    return window.findChild<QLabel*>(QStringLiteral("savingNote"));
}

QPushButton* Offer(const QWidget& window) {
    return window.findChild<QPushButton*>(QStringLiteral("stopWaiting"));
}

// Saves that end within the moment show nothing; one that lasts longer
// shows what is saved, and the note follows the saves from file to file.
TEST(SavingNote, SaysWhatIsSavedOnceASaveLastsLongerThanAMoment) {
    QWidget window;
    window.resize(600, 400);
    window.show();
    {
        SavingNote quick(&window, {}, 60s, 60s);
        quick.Saving(QuitSignals::Saving::Settings);
        QTest::qWait(20);
        EXPECT_EQ(Note(window), nullptr);
    }
    SavingNote note(&window, {}, 0ms, 60s);
    note.Saving(QuitSignals::Saving::Tape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Note(window) != nullptr && Note(window)->isVisible(); }));
    EXPECT_EQ(Note(window)->text(), QStringLiteral("Saving the paper tape…"));
    note.Saving(QuitSignals::Saving::TapeWaits);
    EXPECT_EQ(Note(window)->text(),
              QStringLiteral("Saving the paper tape…\nAnother program holds its file: waiting for it."));
    EXPECT_EQ(Note(window)->accessibleName(), Note(window)->text());
    EXPECT_EQ(Offer(window), nullptr) << "no offer while the saves make progress";

    SavingNote none(nullptr, {}, 0ms, 0ms);
    none.Saving(QuitSignals::Saving::Memory);
    none.Offer();
}

// A save that makes no progress for a while is offered to be left: a real
// button, named and described for a screen reader, with the keyboard's
// focus, pressed by Return, Space or a click. Progress puts the offer off;
// asking again (Offer) brings it at once.
TEST(SavingNote, OffersToStopWaitingForASaveThatMakesNoProgress) {
    const struct {
        const char* how;
        void (*press)(QPushButton&);
    } cases[] = {
        {"Return", [](QPushButton& button) { QTest::keyClick(&button, Qt::Key_Return); }},
        {"Space", [](QPushButton& button) { QTest::keyClick(&button, Qt::Key_Space); }},
        {"a click", [](QPushButton& button) { QTest::mouseClick(&button, Qt::LeftButton); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QWidget window;
        window.resize(600, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        int left = 0;
        SavingNote note(
            &window, [&] { ++left; }, 0ms, 300ms);
        note.Saving(QuitSignals::Saving::Memory);
        for (int piece = 0; piece < 6; ++piece) {
            SaveProgress::Note();
            QTest::qWait(100);
        }
        EXPECT_EQ(Offer(window), nullptr) << "progress puts it off";
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return Offer(window) != nullptr && Offer(window)->isVisible(); }, 3000));
        QPushButton& offer = *Offer(window);
        EXPECT_EQ(offer.text(), SavingNote::OfferText());
        EXPECT_EQ(offer.accessibleName(), SavingNote::OfferText());
        EXPECT_TRUE(offer.accessibleDescription().contains("standard error"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return offer.hasFocus(); }));
        EXPECT_EQ(left, 0);
        c.press(offer);
        EXPECT_EQ(left, 1);
    }
    QWidget window;
    window.resize(600, 400);
    window.show();
    SavingNote asked(&window, {}, 60s, 60s);
    asked.Saving(QuitSignals::Saving::Tape);
    asked.Offer();
    ASSERT_NE(Offer(window), nullptr);
    EXPECT_TRUE(Offer(window)->isVisible());
    ASSERT_NE(Note(window), nullptr);
    EXPECT_TRUE(Note(window)->isVisible()) << "the note says what is saved beside it";
}

} // namespace
