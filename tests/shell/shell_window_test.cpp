#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <QTimer>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <stop_token>
#include <thread>

#include "engine/calculator.h"
#include "engine/clear_keys.h"
#include "engine/entry.h"
#include "engine/global_variables.h"
#include "engine/key_dispatcher.h"
#include "engine/settings_vars.h"
#include "memory_files/wfiledata.h"
#include "panel/calc_container.h"
#include "services/system_services.h"
#include "settings/key_equiv_container.h"
#include "settings/settings_window.h"
#include "shell/main_window.h"
#include "shell/menu_bar.h"
#include "shell/saving_note.h"
#include "shell_fixture.h"
#include "tape/tape_container.h"
#include "toolkit/save_progress.h"

using Shell::MainWindow;

TEST_F(ShellTest, FirstStartMakesTheFoldersAndShowsTheCalculatorAtScale03) {
    Start();
    EXPECT_TRUE(QFileInfo(Folder()).isDir());
    EXPECT_EQ(QString::fromStdString(Global_Variables::AppFolder), Folder());
    MainWindow* window = events->mainWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(Global_Variables::scrScale, 0.3);
    EXPECT_EQ(window->ContentSize(), QSize(720, 420));
    EXPECT_EQ(window->menuBar()->geometry().bottom() + 1, window->centralWidget()->y());
    EXPECT_EQ(hosted->CalcPanel()->geometry(), QRect(0, 0, 720, 420));
    EXPECT_FALSE(hosted->TapePanel()->isVisible());
    EXPECT_EQ(Global_Variables::colorDsp, (Rgb{210, 230, 180}));
    EXPECT_FALSE(Global_Variables::bPrint);
    for (const char* size : {"mViewSmall", "mViewMedium", "mViewLarge"}) {
        EXPECT_FALSE(Item(size)->isChecked()) << size;
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.shown.isEmpty());
}

// The desktop shows the program's icon for its windows, in the sizes an X
// window's icon takes, from the moment the window has been drawn.
TEST_F(ShellTest, TheWindowsHaveTheProgramsIcon) {
    Start();
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::windowIcon().isNull(); }, 5000));
    const QList<QSize> sizes = events->mainWindow()->windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(48, 48)));
    EXPECT_TRUE(sizes.contains(QSize(128, 128)));
    const QPixmap picture = QApplication::windowIcon().pixmap(QSize(48, 48));
    ASSERT_FALSE(picture.isNull());
    // The calculator's dark case, not a blank or a stand-in.
    const QColor middle = picture.toImage().pixelColor(24, 30);
    EXPECT_GT(middle.alpha(), 0);
    EXPECT_LT(middle.lightness(), 128);
}

TEST_F(ShellTest, SettingsDecideScalePanelsAndPrinting) {
    const struct {
        const char* settings;
        bool print;
        QSize content;
    } cases[] = {
        {R"({"TRACE":true,"WTape":false})", false, {720, 420}},
        {R"({"TRACE":true,"WTape":true})", true, {970, 420}},
        {R"({"WScale":1.2,"WStkFin":true})", false, {2400, 1700}},
        {R"({"WScale":0.1,"BRGH":4})", false, {600, 350}},
    };
    for (const auto& c : cases) {
        SetUp();
        Put("Settings.txt", c.settings);
        Start();
        EXPECT_EQ(Global_Variables::bPrint, c.print) << c.settings;
        EXPECT_EQ(events->mainWindow()->ContentSize(), c.content) << c.settings;
        events.reset();
    }
    EXPECT_EQ(Global_Variables::colorDsp, (Rgb{151, 166, 130}));
}

// A tape the window does not show is read once the window has been drawn:
// a quit before then leaves its file as it is, and after it the tape holds
// the file's rows while printing stays as the start set it, from trace mode
// and the tape not being shown, until the tape is shown: then it prints as
// a tape shown from the start does.
TEST_F(ShellTest, AHiddenTapeIsReadOnceTheWindowIsDrawnAndPrintsAsTheStartSaid) {
    const QByteArray rows = "[ ENTER ]\t 12.00\n\t 3.00\n";
    Put("Settings.txt", R"({"TRACE":true,"WTape":false})");
    Put("PaperData.txt", rows);
    Start();
    EXPECT_EQ(SaveProgress::Run({}, hosted->FrontEnd::TapeSave({})), QString());
    QFile file(QDir(Folder()).filePath("PaperData.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), rows) << "a quit before the tape is read leaves its file";

    ASSERT_TRUE(QTest::qWaitFor([&] { return hosted->TapePanelMade(); }));
    auto* tape = dynamic_cast<Gui::TapeContainer*>(hosted->TapePanel());
    ASSERT_NE(tape, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tape->Loading(); }));
    EXPECT_EQ(tape->rows().size(), size_t{2});
    EXPECT_EQ(Global_Variables::objTape, tape);
    EXPECT_FALSE(Global_Variables::bPrint);
    EXPECT_FALSE(Item("mViewTape")->isChecked());
    EXPECT_FALSE(tape->isVisible());

    Item("mViewTape")->trigger();
    EXPECT_TRUE(tape->isVisible());
    EXPECT_TRUE(Item("mViewTape")->isChecked());
    EXPECT_TRUE(Global_Variables::bPrint) << "shown later, it prints as a tape shown from the start";
    Item("mViewTape")->trigger();
    EXPECT_TRUE(Global_Variables::bPrint) << "hidden again, it goes on printing";
}

TEST_F(ShellTest, AnUnreadableMemoryFileIsReportedOnceAndKept) {
    Put("Settings.txt", R"({"NDIG":12)");
    Put("Memory.txt", R"({"Stk-X":1,)");
    Start();
    EXPECT_TRUE(events->mainWindow()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.shown.size() == 1; }));
    EXPECT_TRUE(messages.shown[0].contains("Memory.txt"));
    EXPECT_TRUE(messages.shown[0].contains("Settings.txt"));
    const QStringList kept = QDir(Folder()).entryList({"Memory (unreadable *).txt"}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    events->SaveBeforeQuit();
    QFile copy(QDir(Folder()).filePath(kept[0]));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), R"({"Stk-X":1,)");
}

namespace {

// The failed save of "Settings.txt" when a folder of that name is in the
// way: the title, then why.
QString SettingsInTheWay(const QString& folder) {
    return QStringLiteral("Error Saving 'Settings'\n\n\"%1\" is a folder.")
        .arg(QDir::toNativeSeparators(QDir(folder).filePath("Settings.txt")));
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Waits on another thread until `go` is set, for 20 s at most.
void WaitFor(const std::atomic<bool>& go) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!go.load() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

TEST_F(ShellTest, QuitSavesSettingsThenMemoryThenTapeAndGoesOnAfterAFailure) {
    Start();
    ASSERT_TRUE(QDir(Folder()).mkdir("Settings.txt"));
    hosted->tapeError = "Error Saving Paper Tape content";
    Calculator::Stk[1] = 77;
    events->RequestQuit();
    ASSERT_TRUE(Ends());
    EXPECT_EQ(messages.shown, (QStringList{SettingsInTheWay(Folder()), "Error Saving Paper Tape content"}));
    EXPECT_EQ(messages.logged, messages.shown) << "every failure is on the standard error too";
    EXPECT_EQ(calls.last(), "tape");
    EXPECT_TRUE(QFileInfo(QDir(Folder()).filePath("Memory.txt")).isFile());
}

// Memory running short while the tape is saved: the settings and the
// machine state, saved first, are there, the quit ends all the same, and
// the box says what happened in words.
TEST_F(ShellTest, MemoryRunningShortInTheTapesSaveCostsNoOtherFileAndEndsTheQuit) {
    Start();
    hosted->tapeRunsShort = true;
    Calculator::Stk[1] = 77;
    events->RequestQuit();
    ASSERT_TRUE(Ends());
    EXPECT_EQ(messages.shown,
              QStringList{"Error Saving Paper Tape content\n\nThe computer ran short of memory."});
    EXPECT_EQ(calls.last(), "tape");
    QFile memory(QDir(Folder()).filePath("Memory.txt"));
    ASSERT_TRUE(memory.open(QIODevice::ReadOnly));
    EXPECT_TRUE(memory.readAll().contains(R"("Stk-X":77.0,)"));
    EXPECT_TRUE(QFileInfo(QDir(Folder()).filePath("Settings.txt")).isFile());
    // The quit is over: a second one saves nothing again.
    events->RequestQuit();
    EXPECT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(calls.count("tape"), 1);
}

// The event loop ends without a quit of the program's own: the files are
// saved there and then, a failure shown and logged.
TEST_F(ShellTest, TheLoopsEndSavesInPlace) {
    Start();
    ASSERT_TRUE(QDir(Folder()).mkdir("Settings.txt"));
    Calculator::Stk[1] = 78;
    events->SaveBeforeQuit();
    EXPECT_FALSE(events->Saving());
    EXPECT_EQ(messages.shown, QStringList{SettingsInTheWay(Folder())});
    EXPECT_TRUE(ReadAll(QDir(Folder()).filePath("Memory.txt")).contains(R"("Stk-X":78.0)"));
    EXPECT_EQ(calls.count("tape"), 1);
}

// A quit whose save waits on the disk says in the window what it saves
// while it waits; the note goes once the saves have ended.
TEST_F(ShellTest, AQuitThatWaitsOnTheDiskSaysWhatItSaves) {
    Start();
    std::atomic<bool> seen{false};
    hosted->whileTapeWorks = [&] { WaitFor(seen); };
    events->RequestQuit();
    const auto note = [this] { return events->mainWindow()->findChild<QLabel*>("savingNote"); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return note() != nullptr && note()->isVisible(); }));
    EXPECT_EQ(note()->text(), QStringLiteral("Saving the paper tape…"));
    seen = true;
    ASSERT_TRUE(Ends());
    EXPECT_EQ(note(), nullptr);
    EXPECT_EQ(calls.last(), "tape");
}

// While the quit's files are written its event loop runs: nothing that
// comes then writes them a second time or ends the quit before its boxes.
// A second Ctrl+Q and the close button bring the note's offer to stop
// waiting, the session manager's save finds the quit under way (as a later
// start does), and a quit from outside leaves the rest unattended: no box,
// the failure logged.
TEST_F(ShellTest, WhatComesWhileTheQuitWritesFindsItUnderWay) {
    const struct {
        const char* how;
        std::function<void(Shell::AppEvents&, RecordingHosted&)> come;
        bool boxes;  // the failure is shown in a box too
        bool offers; // the note offers to stop waiting
    } cases[] = {
        {"Ctrl+Q again",
         [](Shell::AppEvents&, RecordingHosted& front) {
             QTest::keyClick(front.KeyCapture(), Qt::Key_Q, Qt::ControlModifier);
         },
         true, true},
        {"the close button", [](Shell::AppEvents& app, RecordingHosted&) { app.mainWindow()->close(); }, true,
         true},
        {"the session manager's save",
         [](Shell::AppEvents& app, RecordingHosted&) { app.Event_CommitData(); }, true, false},
        {"a signal", [](Shell::AppEvents& app, RecordingHosted&) { app.RequestQuitFromOutside(); }, false,
         false},
        {"the session manager's quit",
         [](Shell::AppEvents&, RecordingHosted&) {
             QEvent quit(QEvent::Quit);
             QCoreApplication::sendEvent(qApp, &quit);
         },
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        SetUp();
        Start();
        ASSERT_TRUE(QDir(Folder()).mkdir("Settings.txt"));
        std::atomic<bool> came{false};
        hosted->whileTapeWorks = [&] { WaitFor(came); };
        events->RequestQuit();
        ASSERT_TRUE(events->Saving());
        c.come(*events, *hosted);
        const bool offered = QTest::qWaitFor(
            [&] {
                const auto* offer = events->mainWindow()->findChild<QPushButton*>("stopWaiting");
                return offer != nullptr && offer->isVisible();
            },
            c.offers ? 5000 : 300);
        EXPECT_EQ(offered, c.offers);
        EXPECT_TRUE(events->Quitting());
        came = true;
        ASSERT_TRUE(Ends());
        EXPECT_EQ(calls.count("tape"), 1) << "saved once";
        EXPECT_EQ(messages.logged, QStringList{SettingsInTheWay(Folder())});
        EXPECT_EQ(messages.shown, c.boxes ? QStringList{SettingsInTheWay(Folder())} : QStringList{});
        events.reset();
        messages.logged.clear();
        messages.shown.clear();
        calls.clear();
    }
}

// A quit that comes while the session manager's save writes the files
// waits for it, then runs: the files are never written by both at once.
TEST_F(ShellTest, AQuitDuringTheSessionsSaveRunsOnceItIsDone) {
    Start();
    std::atomic<bool> came{false};
    hosted->whileTapeWorks = [&] { WaitFor(came); };
    events->Event_CommitData();
    ASSERT_TRUE(events->Saving());
    events->RequestQuit();
    EXPECT_FALSE(events->Quitting()) << "no quit in the middle of the session's save";
    hosted->whileTapeWorks = nullptr;
    came = true;
    ASSERT_TRUE(Ends()) << "the quit ran after it";
    EXPECT_EQ(calls.count("tape"), 2);
    EXPECT_TRUE(events->Quitting());
}

// The process ends through exit() while the quit's files are written (the
// window system went away): the work under way is waited for, never cut,
// and the saves go on from where they stood, no window touched: a file
// written already is not written again, and each holds the state the quit
// found at its first step.
TEST_F(ShellTest, ExitWhileTheQuitWritesWaitsForTheSaveUnderWayAndWritesNothingTwice) {
    Start();
    std::atomic<bool> go{false};
    std::atomic<bool> workEnded{false};
    std::atomic<int> works{0};
    hosted->whileTapeWorks = [&] {
        if (works++ > 0)
            return;
        WaitFor(go);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        workEnded = true;
    };
    Calculator::Stk[1] = 7;
    events->RequestQuit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return works > 0; })) << "the tape's work runs";
    const QByteArray memory = QFile::encodeName(QDir(Folder()).filePath("Memory.txt"));
    struct stat before {};
    ASSERT_EQ(::stat(memory.constData(), &before), 0) << "Memory.txt is written before the tape";
    Calculator::Stk[1] = 8;
    go = true;
    events->SaveAtExit();
    EXPECT_TRUE(workEnded) << "the work under way is waited for";
    EXPECT_EQ(works, 1);
    EXPECT_EQ(calls.count("tape"), 1);
    EXPECT_EQ(Shell::AppEvents::Instance(), nullptr);
    struct stat after {};
    ASSERT_EQ(::stat(memory.constData(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "Memory.txt is not written again";
    EXPECT_TRUE(ReadAll(QString::fromLocal8Bit(memory)).contains(R"("Stk-X":7.0)"));
}

TEST_F(ShellTest, TheSessionManagersRequestSavesTheFilesAndTheRunGoesOn) {
    Put("Settings.txt", R"({"TRACE":true,"WTape":true})");
    Start();
    hosted->realTape = true;
    ASSERT_TRUE(Global_Variables::bPrint);
    Calculator::Stk[1] = 31;
    events->Event_CommitData();
    ASSERT_TRUE(SavesEnd());
    const QDir folder(Folder());
    EXPECT_TRUE(ReadAll(folder.filePath("Memory.txt")).contains(R"("Stk-X":31.0)"));
    EXPECT_TRUE(ReadAll(folder.filePath("Settings.txt")).contains(R"("TRACE":true)"));
    EXPECT_TRUE(QFileInfo(folder.filePath("PaperData.txt")).isFile());
    EXPECT_TRUE(Global_Variables::bPrint) << "the tape prints on";
    EXPECT_TRUE(Item("mViewTape")->isChecked());
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_FALSE(events->Quitting());
    EXPECT_FALSE(ended);

    Calculator::Stk[1] = 32;
    events->RequestQuit();
    ASSERT_TRUE(Ends());
    EXPECT_TRUE(ReadAll(folder.filePath("Memory.txt")).contains(R"("Stk-X":32.0)"));
}

// A quit no one may be watching (a signal, the session manager's quit, the
// process ending through exit()) tells a failed save on the standard error
// and shows no box; the other file and the tape are still saved.
TEST_F(ShellTest, AQuitFromOutsideTellsAFailedSaveWithoutABox) {
    const struct {
        const char* how;
        std::function<void(Shell::AppEvents&)> quit;
    } cases[] = {
        {"a signal", [](Shell::AppEvents& app) { app.RequestQuitFromOutside(); }},
        {"the session manager's quit",
         [](Shell::AppEvents&) {
             QEvent quit(QEvent::Quit);
             QCoreApplication::sendEvent(qApp, &quit);
         }},
        {"exit() with no quit", [](Shell::AppEvents& app) { app.SaveAtExit(); }},
    };
    const QString memory = QDir(Folder()).filePath("Memory.txt");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        SetUp();
        Start();
        ASSERT_TRUE(QDir(Folder()).mkdir("Settings.txt"));
        Calculator::Stk[1] = 42;
        c.quit(*events);
        ASSERT_TRUE(SavesEnd());
        EXPECT_TRUE(messages.shown.isEmpty());
        EXPECT_EQ(messages.logged, QStringList{SettingsInTheWay(Folder())});
        EXPECT_TRUE(ReadAll(memory).contains(R"("Stk-X":42.0)"));
        EXPECT_TRUE(calls.contains("tape"));
        events.reset();
        messages.logged.clear();
        calls.clear();
    }
}

// A signal that comes while a quit's box waits ends the quit: the box goes
// (every event loop ends) and no box shows the failures after it. Each one,
// the one in the box among them, was logged as it failed.
TEST_F(ShellTest, AQuitFromOutsideWhileAQuitsBoxWaitsTellsTheRestWithoutABox) {
    Start();
    ASSERT_TRUE(QDir(Folder()).mkdir("Settings.txt"));
    hosted->tapeError = "Error Saving Paper Tape content";
    messages.whileShown = [this] { events->RequestQuitFromOutside(); };
    events->RequestQuit();
    ASSERT_TRUE(Ends());
    EXPECT_EQ(messages.shown, QStringList{SettingsInTheWay(Folder())});
    EXPECT_EQ(messages.logged, (QStringList{SettingsInTheWay(Folder()), "Error Saving Paper Tape content"}));
    EXPECT_EQ(calls.count("tape"), 1) << "saved once";
}

// The display goes away while a quit's first box is open, and the process
// ends through exit(): the failures no box has told, the one in the open
// box with them, are told on the standard error; nothing is saved again.
TEST_F(ShellTest, TheDisplayLostWhileAQuitsBoxIsOpenLeavesNoFailureUntold) {
    Start();
    ASSERT_TRUE(QDir(Folder()).mkdir("Settings.txt"));
    hosted->tapeError = "Error Saving Paper Tape content";
    messages.whileShown = [this] { events->SaveAtExit(); };
    events->RequestQuit();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.shown.isEmpty(); }));
    EXPECT_EQ(messages.shown, QStringList{SettingsInTheWay(Folder())});
    EXPECT_EQ(messages.logged, (QStringList{SettingsInTheWay(Folder()), "Error Saving Paper Tape content"}));
    EXPECT_EQ(calls.count("tape"), 1) << "saved once";
}

// A later start waits while a quit is under way: from its saves, through
// its box, to its end. A save the session manager asks for is no quit.
TEST_F(ShellTest, AQuitIsUnderWayFromItsSavesToItsEnd) {
    Start();
    ASSERT_TRUE(QDir(Folder()).mkdir("Settings.txt"));
    events->Event_CommitData();
    EXPECT_FALSE(events->Quitting());
    ASSERT_TRUE(SavesEnd());
    EXPECT_FALSE(events->Quitting());
    bool whileTheBoxWaits = false;
    messages.whileShown = [this, &whileTheBoxWaits] { whileTheBoxWaits = events->Quitting(); };
    events->RequestQuit();
    EXPECT_TRUE(events->Quitting());
    ASSERT_TRUE(Ends());
    EXPECT_EQ(messages.shown, QStringList{SettingsInTheWay(Folder())});
    EXPECT_TRUE(whileTheBoxWaits);
    EXPECT_TRUE(events->Quitting());
}

// exit() after a quit saved, or a second time, writes nothing: the quit's
// files stand. It reaches no menu: the tape's check mark stays as it was.
TEST_F(ShellTest, ASaveAtExitRunsOnceAndOnlyWhenNoQuitSaved) {
    Put("Settings.txt", R"({"WTape":true})");
    Start();
    hosted->realTape = true;
    const QString memory = QDir(Folder()).filePath("Memory.txt");
    Calculator::Stk[1] = 7;
    events->SaveAtExit();
    EXPECT_TRUE(ReadAll(memory).contains(R"("Stk-X":7.0)"));
    EXPECT_TRUE(Item("mViewTape")->isChecked());
    Calculator::Stk[1] = 8;
    events->SaveAtExit();
    EXPECT_TRUE(ReadAll(memory).contains(R"("Stk-X":7.0)"));
    EXPECT_EQ(calls.count("tape"), 1);

    events.reset();
    calls.clear();
    Start();
    Calculator::Stk[1] = 9;
    events->SaveBeforeQuit();
    Calculator::Stk[1] = 10;
    events->SaveAtExit();
    EXPECT_TRUE(ReadAll(memory).contains(R"("Stk-X":9.0)"));
    EXPECT_EQ(calls.count("tape"), 1);
}

// Rows printed while the tape file is still read are in the file after
// every way the run can end: the file's own bytes first, as they were, then
// the printed rows, each once.
TEST_F(ShellTest, RowsPrintedWhileTheTapeIsReadAreKeptByEveryWayOfQuitting) {
    const QByteArray own = "a\t1\r\nb\t2\r\n";
    const QByteArray printed = "[ 7 ]\t 7.00\n[ ENTER ]\t 7.00\n";
    const QString path = QDir(Folder()).filePath("PaperData.txt");
    const struct {
        const char* how;
        std::function<void()> quit;
    } cases[] = {
        {"Ctrl+Q", [this] { QTest::keyClick(hosted->KeyCapture(), Qt::Key_Q, Qt::ControlModifier); }},
        {"closing the window", [this] { events->mainWindow()->close(); }},
        {"a signal", [this] { events->RequestQuitFromOutside(); }},
        {"the session manager's quit",
         [] {
             QEvent quit(QEvent::Quit);
             QCoreApplication::sendEvent(qApp, &quit);
         }},
        {"the session saved, then a quit",
         [this, path, own, printed] {
             events->Event_CommitData();
             EXPECT_TRUE(SavesEnd());
             EXPECT_EQ(ReadAll(path), own + printed) << "saved with the session";
             events->RequestQuit();
         }},
        {"the window system lost", [this] { events->SaveAtExit(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        SetUp();
        Put("Settings.txt", R"({"TRACE":true,"WTape":true})");
        Put("PaperData.txt", own);
        // A reading that lasts until it is asked to stop.
        Gui::TapeContainer::getInstance()->setReader(
            [](const QString&, const TapeFile::Limits&, std::stop_token stop) {
                while (!stop.stop_requested())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return TapeStore::LoadResult{{}, TapeStore::LoadStatus::Stopped};
            });
        Start();
        hosted->realTape = true;
        ASSERT_TRUE(QTest::qWaitFor([&] { return hosted->TapePanelMade(); }));
        auto* tape = dynamic_cast<Gui::TapeContainer*>(hosted->TapePanel());
        ASSERT_NE(tape, nullptr);
        ASSERT_TRUE(tape->Loading());
        ASSERT_TRUE(Global_Variables::bPrint);
        Global_Variables::objTape->PrintKey("[ 7 ]", " 7.00");
        Global_Variables::objTape->PrintKey("[ ENTER ]", " 7.00");
        c.quit();
        EXPECT_TRUE(QTest::qWaitFor([&] { return ReadAll(path) == own + printed; }))
            << ReadAll(path).toStdString();
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(' ').toStdString();
        EXPECT_TRUE(messages.logged.isEmpty()) << messages.logged.join(' ').toStdString();
        events.reset();
        calls.clear();
    }
}

TEST_F(ShellTest, ClosingTheWindowQuitsThroughTheSavingPath) {
    Start();
    Calculator::Stk[1] = 5;
    events->mainWindow()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(QDir(Folder()).filePath("Memory.txt")).isFile(); }));
    EXPECT_TRUE(calls.contains("tape"));
}

TEST_F(ShellTest, CtrlQQuitsThroughTheSavingPathFromEveryWindowAndWhileOff) {
    struct Case {
        const char* where;
        // Opens the window and returns the widget that has the keyboard.
        std::function<QWidget*()> open;
    };
    const Case cases[] = {
        {"main window, calculator on", [this]() -> QWidget* { return hosted->KeyCapture(); }},
        {"main window, calculator off",
         [this]() -> QWidget* {
             Global_Variables::bOFF = true;
             Shell::SetMenusVisible(false);
             return hosted->KeyCapture();
         }},
        {"settings window, a pop-up",
         [this]() -> QWidget* {
             return Gui::ShowSettingsWindow(events->mainWindow())->Popup(SettingsChoices::Popup::Ndecs);
         }},
        {"settings window, a key field",
         [this]() -> QWidget* { return Gui::ShowSettingsWindow(events->mainWindow())->kbdEquiv()->efT(5); }},
        {"About window",
         [this]() -> QWidget* {
             Item("mFileAbout")->trigger();
             return events->aboutWindow();
         }},
        {"data-group dialog", []() -> QWidget* { return WFileData::Instance()->cbStk(); }},
    };
    const QString memory = QDir(Folder()).filePath("Memory.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        Start();
        Calculator::Stk[1] = 42;
        QWidget* target = c.open();
        ASSERT_NE(target, nullptr);
        target->activateWindow();
        const auto keys = *Settings_Vars::keyAsciiEquiv;
        QTest::keyClick(target, Qt::Key_Q, Qt::ControlModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo(memory).isFile(); }));
        EXPECT_TRUE(calls.contains("tape"));
        EXPECT_EQ(*Settings_Vars::keyAsciiEquiv, keys); // no key field took it
        EXPECT_TRUE(messages.shown.isEmpty());

        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window != events->mainWindow() && window->isVisible()) {
                window->close();
            }
        }
        QTest::qWait(0);
        events.reset();
        Global_Variables::bOFF = false;
        QFile::remove(memory);
        calls.clear();
    }
}

TEST_F(ShellTest, MenuEnablingFollowsTheCalculator) {
    Start();
    Calculator::Stk[1] = 4;
    EXPECT_FALSE(Item("mEditUndo")->isEnabled());
    Calculator::Key35(); // CLX leaves an undo record
    events->Event_EnableMenuItems();
    ASSERT_TRUE(Item("mEditUndo")->isEnabled());
    Item("mEditUndo")->trigger();
    EXPECT_EQ(Calculator::Stk[1], 4);
    EXPECT_FALSE(Item("mEditUndo")->isEnabled());

    Global_Variables::bOFF = true;
    events->Event_EnableMenuItems();
    for (const char* name : {"mFileSettings", "mFileSave", "mFileLoad", "mEditCopy", "mEditPaste"}) {
        EXPECT_FALSE(Item(name)->isEnabled()) << name;
    }
    EXPECT_TRUE(Item("mEditReset")->isEnabled());
    Shell::SetMenusVisible(false);
    EXPECT_FALSE(Shell::MenuFile()->isVisible());
    Global_Variables::bOFF = false;
    Shell::SetMenusVisible(true);
    EXPECT_TRUE(Shell::MenuView()->isVisible());
    EXPECT_TRUE(Item("mFileSave")->isEnabled());
}

// ON hides the File, Edit and View menus while the calculator is off: the
// bar keeps its height, so the panels stay where they are and fill the
// window with no bare band below them, off and on again.
TEST_F(ShellTest, WhileOffTheMenuBarKeepsItsPlaceAndThePanelsFillTheWindow) {
    Put("Settings.txt", R"({"WStkFin":true})");
    Start();
    MainWindow* window = events->mainWindow();
    QWidget* calc = hosted->CalcPanel();
    QWidget* mem = hosted->MemoryPanel();
    const auto inWindow = [window](const QWidget* panel) {
        return QRect(panel->mapTo(window, QPoint(0, 0)), panel->size());
    };
    const QSize size = window->size();
    const QRect calcOn = inWindow(calc);
    const QRect memOn = inWindow(mem);
    ASSERT_EQ(memOn.top(), calcOn.bottom() + 1);
    ASSERT_EQ(memOn.bottom() + 1, size.height());
    const auto typeOn = [this] {
        QTest::keyClick(hosted->KeyCapture(), Qt::Key_Q); // ON
        QCoreApplication::sendPostedEvents();             // the window lays out its bar and content
    };
    for (const bool off : {true, false}) {
        SCOPED_TRACE(off ? "off" : "on again");
        typeOn();
        ASSERT_EQ(Global_Variables::bOFF, off);
        EXPECT_EQ(Shell::MenuView()->isVisible(), !off);
        EXPECT_EQ(window->size(), size);
        EXPECT_EQ(inWindow(calc), calcOn);
        EXPECT_EQ(inWindow(mem), memOn);
        // Nothing of the content lies outside the panels.
        EXPECT_EQ(window->centralWidget()->geometry(), calcOn.united(memOn));
    }
}

TEST_F(ShellTest, SizeCommandsStepTheScaleExactly) {
    Start();
    Item("mViewSmall")->trigger();
    EXPECT_EQ(events->mainWindow()->ContentSize(), QSize(600, 350));
    EXPECT_TRUE(Item("mViewSmall")->isChecked());
    for (int i = 0; i < 3; ++i) {
        Item("mViewPlus5")->trigger();
    }
    EXPECT_FALSE(Item("mViewMedium")->isChecked());
    EXPECT_FALSE(Item("mViewSmall")->isChecked());
    Item("mViewLarge")->trigger();
    Item("mViewMinus5")->trigger();
    Item("mViewMinus5")->trigger();
    EXPECT_TRUE(Item("mViewMedium")->isChecked());
    EXPECT_EQ(events->mainWindow()->ContentSize(), QSize(960, 560));
    Item("mViewFull")->trigger();
    EXPECT_GE(Global_Variables::scrScale, 0.25);
    EXPECT_LE(Global_Variables::scrScale, 1.0);
}

TEST_F(ShellTest, PanelTogglesLayOutAndAResizeOfTheirOwnNeverGrowsTheWindow) {
    Start();
    Item("mViewLarge")->trigger();
    Item("mViewTape")->trigger();
    Item("mViewMem")->trigger();
    MainWindow* window = events->mainWindow();
    EXPECT_TRUE(Item("mViewTape")->isChecked());
    EXPECT_TRUE(Item("mViewMem")->isChecked());
    EXPECT_EQ(window->ContentSize(), QSize(1450, 1000));
    EXPECT_EQ(hosted->TapePanel()->geometry(), QRect(1200, 0, 250, 1000));
    EXPECT_EQ(hosted->MemoryPanel()->geometry(), QRect(0, 700, 1200, 300));
    // The window resized by hand to a size of its own keeps its scale.
    const QSize whole = window->size();
    window->resize(whole + QSize(1, 0));
    window->resize(whole);
    QCoreApplication::processEvents();
    EXPECT_EQ(Global_Variables::scrScale, 0.5);
    EXPECT_EQ(window->ContentSize(), QSize(1450, 1000));
    // A smaller window by hand gives a smaller scale.
    window->resize(whole - QSize(250, 0));
    QCoreApplication::processEvents();
    EXPECT_EQ(Global_Variables::scrScale, 950.0 / 2400);
    Item("mViewTape")->trigger();
    EXPECT_FALSE(hosted->TapePanel()->isVisible());
    EXPECT_FALSE(Item("mViewTape")->isChecked());
}

TEST_F(ShellTest, AResizeByHandBringsTheSizeMarksUpToDate) {
    Start();
    Item("mViewSmall")->trigger();
    MainWindow* window = events->mainWindow();
    const int menu = window->size().height() - window->ContentSize().height();
    window->resize(1200, 700 + menu);
    QCoreApplication::processEvents();
    ASSERT_EQ(Global_Variables::scrScale, 0.5);
    EXPECT_TRUE(Item("mViewLarge")->isChecked());
    EXPECT_FALSE(Item("mViewSmall")->isChecked());
}

TEST_F(ShellTest, CopyAndPasteCarryXAsAPlainNumber) {
    Start();
    Settings_Vars::decSep = ",";
    Calculator::Stk[1] = 1234.5;
    Item("mEditCopy")->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "1234.5");

    Calculator::Stk = {0, 1, 2, 3, 4};
    Calculator::bLift = true;
    QGuiApplication::clipboard()->setText(" -2.5e-3 ");
    Item("mEditPaste")->trigger();
    EXPECT_EQ(Calculator::Stk, (std::array<double, 5>{0, -2.5e-3, 1, 2, 3}));

    for (const char* bad : {"abc", "", "1e999", "inf", "nan", "12abc", "0x10", "1,5"}) {
        sys.sounds.clear();
        QGuiApplication::clipboard()->setText(bad);
        Item("mEditPaste")->trigger();
        EXPECT_EQ(Calculator::Stk, (std::array<double, 5>{0, -2.5e-3, 1, 2, 3})) << bad;
        ASSERT_EQ(sys.sounds.size(), 1u) << bad;
        EXPECT_EQ(sys.sounds[0].first, "Error.wav") << bad;
    }
}

TEST_F(ShellTest, ResetAndTheFileCommands) {
    Start();
    Calculator::Stk[1] = 3;
    Calculator::PrgLst[1] = "36";
    Item("mEditReset")->trigger();
    EXPECT_EQ(Calculator::Stk[1], 0);
    EXPECT_EQ(Calculator::PrgLst[1], "");
    // The items that open a window open it from the event loop: the one who
    // triggered them (a screen reader's action) has its answer at once.
    Item("mFileSettings")->trigger();
    Item("mFileSave")->trigger();
    EXPECT_TRUE(calls.isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls.size() == 2; }));
    // The load itself ends number entry once a file is loaded; a cancel
    // (all this load does) leaves a number being typed open.
    Calculator::Key0_9(1);
    Calculator::Key0_9(2);
    Item("mFileLoad")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls.size() == 3; }));
    EXPECT_EQ(calls, (QStringList{"settings", "save dialog", "load"}));
    EXPECT_TRUE(Calculator::bEdit);
    Calculator::Key0_9(3);
    EXPECT_EQ(Calculator::Stk[1], 123);
}

TEST_F(ShellTest, TheAboutWindowExistsOnceAtItsFixedSize) {
    Start();
    Item("mFileAbout")->trigger();
    Shell::WAbout* about = events->aboutWindow();
    ASSERT_NE(about, nullptr);
    Item("mFileAbout")->trigger();
    EXPECT_EQ(events->aboutWindow(), about);
    EXPECT_EQ(about->size(), QSize(450, 310));
    EXPECT_EQ(about->minimumSize(), about->maximumSize());
    EXPECT_EQ(about->lbTitle()->text(), "Orvane-Q7N Classic v" + QCoreApplication::applicationVersion());
    EXPECT_TRUE(QRect(0, 0, 450, 310).contains(about->grLinks()->geometry()));
    // The links, 25 high and 34 apart, in the middle of the group (60 to 260
    // down): (200 - 59) / 2 = 70 below its top, as much empty above them as
    // below.
    EXPECT_EQ(about->urlHome2()->mapTo(about, QPoint(0, 0)), QPoint(30, 130));
    EXPECT_EQ(about->MailSupport()->mapTo(about, QPoint(0, 0)), QPoint(30, 164));
    EXPECT_TRUE(about->urlHome2()->text().endsWith("example.com"));

    QStringList opened;
    about->SetOpener([&](const QString& address) { opened << address; });
    QTest::mousePress(about->urlHome2(), Qt::LeftButton);
    QTest::mouseRelease(about->urlHome2(), Qt::LeftButton, {}, QPoint(500, 500));
    QTest::mouseClick(about->MailSupport(), Qt::LeftButton);
    EXPECT_EQ(opened, (QStringList{QString::fromStdString(Global_Variables::appWebPage),
                                   "mailto:" + QString::fromLatin1(Shell::WAbout::kSupportMail)}));
    for (const QString& address : opened) {
        EXPECT_TRUE(address.contains("example.com")) << address.toStdString();
    }

    QTest::mouseClick(about->buClose(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return events->aboutWindow() == nullptr; }));
}

// From the keyboard and for a screen reader: the window named, Close with
// the focus, Tab to each link, Return or a reader's action opening it.
TEST_F(ShellTest, TheAboutWindowsLinksAreReachedAndOpenedFromTheKeyboard) {
    Start();
    Item("mFileAbout")->trigger();
    Shell::WAbout* about = events->aboutWindow();
    ASSERT_NE(about, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return about->isActiveWindow(); }));
    QStringList opened;
    about->SetOpener([&](const QString& address) { opened << address; });
    EXPECT_EQ(QAccessible::queryAccessibleInterface(about)->text(QAccessible::Name),
              "About Orvane-Q7N Classic");
    EXPECT_TRUE(about->buClose()->hasFocus());

    QTest::keyClick(about->focusWidget(), Qt::Key_Tab);
    ASSERT_TRUE(about->urlHome2()->hasFocus());
    QTest::keyClick(about->urlHome2(), Qt::Key_Return);
    QTest::keyClick(about->urlHome2(), Qt::Key_Tab);
    ASSERT_TRUE(about->MailSupport()->hasFocus());
    QTest::keyClick(about->MailSupport(), Qt::Key_Space);
    QAccessibleInterface* link = QAccessible::queryAccessibleInterface(about->urlHome2());
    EXPECT_EQ(link->role(), QAccessible::Link);
    EXPECT_EQ(link->text(QAccessible::Name), about->urlHome2()->text());
    ASSERT_NE(link->actionInterface(), nullptr);
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    const QString home = QString::fromStdString(Global_Variables::appWebPage);
    EXPECT_EQ(opened,
              (QStringList{home, "mailto:" + QString::fromLatin1(Shell::WAbout::kSupportMail), home}));

    QTest::keyClick(about->MailSupport(), Qt::Key_Tab);
    ASSERT_TRUE(about->buClose()->hasFocus());
    QTest::keyClick(about->buClose(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return events->aboutWindow() == nullptr; }));
}

TEST_F(ShellTest, ActivationGivesTheFocusToTheKeyboardCapture) {
    Start();
    MainWindow* window = events->mainWindow();
    Item("mFileAbout")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return events->aboutWindow()->isActiveWindow(); }));
    hosted->MemoryPanel()->setFocus(); // somewhere else
    events->aboutWindow()->close();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isActiveWindow(); }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hosted->KeyCapture()->hasFocus(); }));
}

TEST_F(ShellTest, TypedKeysReachTheCalculatorAfterAMenuCloses) {
    Start();
    MainWindow* window = events->mainWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QWidget* capture = hosted->KeyCapture();
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture->hasFocus(); }));
    QMenuBar* bar = window->menuBar();
    const auto menuOf = [bar](const char* name) {
        return Shell::FindEntry(bar, QString::fromLatin1(name))->menu();
    };
    // Types into the main window: the key goes to the widget holding the
    // window's focus, as the platform delivers it once the window is active.
    const auto type = [window](char digit) {
        QTest::keyClick(window->focusWidget(), static_cast<Qt::Key>(Qt::Key_0 + (digit - '0')));
    };
    type('1');

    struct Case {
        const char* how;
        const char* menu;
        std::function<void(QMenu*)> close;
    };
    const Case cases[] = {
        {"Escape", "MenuFile", [](QMenu* menu) { QTest::keyClick(menu, Qt::Key_Escape); }},
        {"an item chosen", "MenuEdit",
         [bar](QMenu* menu) {
             QAction* copy = Shell::FindEntry(bar, "mEditCopy");
             QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(copy).center());
         }},
        {"a click elsewhere", "MenuView",
         [](QMenu* menu) { QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(-40, -40)); }},
    };
    char digit = '2';
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(Shell::FindEntry(bar, c.menu)).center());
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
        c.close(menuOf(c.menu));
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return QApplication::activePopupWidget() == nullptr && window->focusWidget() == capture;
        }));
        type(digit++);
    }
    EXPECT_EQ(Calculator::dspLine, " 1,234.     "); // every digit typed reached the calculator
}

TEST_F(ShellTest, IncreaseSizeAlsoAnswersTheZoomInKey) {
    Start();
    const QList<QKeySequence> keys = Item("mViewPlus5")->shortcuts();
    EXPECT_TRUE(keys.contains(QKeySequence(Qt::CTRL | Qt::Key_Plus)));
    for (const QKeySequence& zoom : QKeySequence::keyBindings(QKeySequence::ZoomIn)) {
        EXPECT_TRUE(keys.contains(zoom)) << zoom.toString().toStdString();
    }
    EXPECT_EQ(Item("mFileQuit")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_TRUE(Item("mViewFull")->shortcut().isEmpty());
}

namespace {

// An error alert that records whether it opened while the quit's saves ran.
class SeenAlert final : public Gui::AlertDialog {
  public:
    explicit SeenAlert(const Shell::AppEvents* const& events) : events_(events) {}
    void ShowStop(const QString&) override {
        ++shown;
        duringSaves += events_ != nullptr && events_->Saving();
    }
    int shown = 0;
    int duringSaves = 0;

  private:
    const Shell::AppEvents* const& events_;
};

int KeyIndexOf(int64_t code) {
    for (int index = 0; index < KeyDispatch::kKeyCount; ++index) {
        if (KeyDispatch::CodeOfIndex(index) == code)
            return index;
    }
    return -1;
}

double SavedX(const QString& folder) {
    return QJsonDocument::fromJson(ReadAll(QDir(folder).filePath("Memory.txt")))
        .object()
        .value("Stk-X")
        .toDouble(-1);
}

} // namespace

// Every way in while a slow quit saves: from the quit's first step the
// machine stands still, so the saved files are what the window showed then;
// no modal window opens while the saves run (an error found as the quit
// began opens after them); and the quit ends.
TEST_F(ShellTest, NothingReachesTheMachineWhileTheQuitSaves) {
    struct Case {
        const char* way;
        const char* settings;
        std::function<void()> before; // then the quit
        std::function<void()> during; // while the tape's work waits
        int alertsAfter = 0;          // error alerts shown once the saves have ended
    };
    const auto type = [this](const char* keys) { QTest::keyClicks(hosted->KeyCapture(), keys); };
    const auto item = [this](const char* name) { return [this, name] { Item(name)->trigger(); }; };
    const auto press = [this](int64_t code) {
        return [this, code] {
            QAccessibleInterface* key = QAccessible::queryAccessibleInterface(
                static_cast<Gui::CalcContainer*>(hosted->CalcPanel())->Key(KeyIndexOf(code)));
            ASSERT_NE(key, nullptr);
            ASSERT_NE(key->actionInterface(), nullptr);
            key->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        };
    };
    const Case cases[] = {
        {"a running program", R"({"TRACE":true,"WTape":true})",
         [this, type] {
             type("fR1+gD001fR");
             type("R");
             QTest::qWait(300);
             ASSERT_TRUE(Calculator::bPrgRun);
         },
         [] { QTest::qWait(300); }},
        {"a pending error, ON set to quit", R"({"ONKEY":true,"TRACE":true,"WTape":true})",
         [this, type] {
             type("fR/fR");
             Calculator::Stk[1] = 0;
             type("R");
             ASSERT_TRUE(QTest::qWaitFor([] { return Global_Variables::bError; }));
         },
         [] { QTest::qWait(100); }, 1},
        {"a reader's action on the key 7", nullptr, {}, press(7)},
        {"a reader's action on Open...", nullptr, {}, item("mFileLoad")},
        {"a reader's action on Settings...", nullptr, {}, item("mFileSettings")},
        {"a reader's action on Reset Calculator", nullptr, {}, item("mEditReset")},
        {"the run timer",
         nullptr,
         {},
         [] {
             Calculator::bPrgRun = true;
             Global_Variables::objCalc->StartRunTimer();
             QTest::qWait(300);
             Calculator::bPrgRun = false;
         }},
        {"a key released after the quit began", nullptr,
         [this] { static_cast<Gui::CalcContainer*>(hosted->CalcPanel())->kbdDown(KeyIndexOf(7)); },
         [this] { static_cast<Gui::CalcContainer*>(hosted->CalcPanel())->kbdUp(KeyIndexOf(7)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        SetUp();
        if (c.settings != nullptr)
            Put("Settings.txt", c.settings);
        const Shell::AppEvents* watched = nullptr;
        Gui::SystemServices services{QString()};
        auto alert = std::make_unique<SeenAlert>(watched);
        SeenAlert& seen = *alert;
        services.SetAlertDialog(std::move(alert));
        Global_Variables::objSystem = &services;
        Start();
        watched = events.get();
        hosted->realTape = true;
        ASSERT_TRUE(QTest::qWaitFor([&] { return hosted->TapePanelMade(); }));
        Calculator::Stk[1] = 12;
        Calculator::EndOfEditing();
        if (c.before)
            c.before();
        std::atomic<bool> go{false};
        hosted->whileTapeWorks = [&] { WaitFor(go); };
        Shell::QuitApplication();
        ASSERT_TRUE(QTest::qWaitFor([&] { return events->Quitting(); }));
        const double shownX = Calculator::Stk[1];
        const auto* tape = dynamic_cast<Gui::TapeContainer*>(hosted->TapePanel());
        ASSERT_NE(tape, nullptr);
        const int rows = tape->findChild<QAbstractItemView*>()->model()->rowCount();
        bool modal = false;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout,
                         [&] { modal = modal || QApplication::activeModalWidget() != nullptr; });
        watch.start(10);
        c.during();
        EXPECT_EQ(Calculator::Stk[1], shownX);
        go = true;
        ASSERT_TRUE(Ends());
        watch.stop();
        EXPECT_FALSE(modal);
        EXPECT_EQ(SavedX(Folder()), shownX);
        EXPECT_EQ(Calculator::Stk[1], shownX);
        EXPECT_FALSE(Calculator::bPrgRun);
        EXPECT_EQ(tape->findChild<QAbstractItemView*>()->model()->rowCount(), rows);
        EXPECT_EQ(ReadAll(QDir(Folder()).filePath("PaperData.txt")).count('\n'), rows);
        EXPECT_EQ(seen.duringSaves, 0);
        EXPECT_EQ(seen.shown, c.alertsAfter);
        EXPECT_FALSE(calls.contains("settings"));
        EXPECT_FALSE(calls.contains("load"));
        events.reset();
        watched = nullptr;
        Global_Variables::objSystem = &sys;
        Global_Variables::bError = false;
        calls.clear();
    }
}
