// The note a quit shows while its saves wait on the disk, and where their
// slow work runs meanwhile.
#include <gtest/gtest.h>

#include <QLabel>
#include <QWidget>

#include <chrono>
#include <new>
#include <thread>

#include "shell/saving_note.h"
#include "toolkit/save_progress.h"

namespace {

using namespace std::chrono_literals;
using Shell::QuitSignals;
using Shell::SavingNote;

QLabel* Note(const QWidget& window) {
    return window.findChild<QLabel*>(QStringLiteral("savingNote"));
}

// Work that takes longer than the moment brings the note up, saying what is
// saved, on a window that handled no event meanwhile; it goes with the
// saves. The work runs on another thread, whatever it does.
TEST(SavingNote, ASlowSaveSaysWhatItSavesUntilTheSavesEnd) {
    QWidget window;
    window.resize(600, 400);
    window.show();
    std::thread::id ranOn;
    {
        SavingNote note(&window, 0ms);
        note.Saving(QuitSignals::Saving::Memory);
        SaveProgress::Slow([&] {
            ranOn = std::this_thread::get_id();
            std::this_thread::sleep_for(50ms);
        });
        ASSERT_NE(Note(window), nullptr);
        EXPECT_TRUE(Note(window)->isVisible());
        EXPECT_EQ(Note(window)->text(), QStringLiteral("Saving the calculator's memory…"));
        note.Saving(QuitSignals::Saving::Tape);
        EXPECT_EQ(Note(window)->text(), QStringLiteral("Saving the paper tape…"));
        EXPECT_TRUE(window.rect().contains(Note(window)->geometry()));
        note.Saving(QuitSignals::Saving::TapeWaits);
        EXPECT_TRUE(Note(window)->text().contains(QStringLiteral("Another program holds its file")))
            << Note(window)->text().toStdString();
        EXPECT_TRUE(window.rect().contains(Note(window)->geometry()));
    }
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_EQ(Note(window), nullptr);
}

// A save that ends within the moment shows nothing; one that fails hands
// its exception on as if it had run here; with no window to show the note
// on, the work runs in place.
TEST(SavingNote, AQuickOrFailedSaveShowsNothing) {
    QWidget window;
    window.show();
    {
        SavingNote note(&window, 60s);
        note.Saving(QuitSignals::Saving::Tape);
        SaveProgress::Slow([] {});
        EXPECT_THROW(SaveProgress::Slow([] { throw std::bad_alloc(); }), std::bad_alloc);
        EXPECT_EQ(Note(window), nullptr);
    }
    SavingNote none(nullptr, 0ms);
    std::thread::id ranOn;
    SaveProgress::Slow([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

} // namespace
