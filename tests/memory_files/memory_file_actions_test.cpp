// Loading and saving memory files through the dialogs, with the dialogs
// answered by the test: what reaches the machine state, the disk and the
// user.
#include <gtest/gtest.h>

#include <QAbstractFileIconProvider>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/tvm_brain.h"
#include "engine_fixture.h"
#include "file_size_limit.h"
#include "memory_files/file_actions.h"
#include "memory_files/memory_file_actions.h"
#include "memory_files/wfiledata.h"
#include "modal_loops.h"

namespace {

using File_Actions::SaveCaller;
using MemoryFile::Groups;

// Answers the file dialogs with preset paths and records what it was asked. It counts open
// requests, collects the proposed save names and collects the messages shown. An empty answer acts
// as a cancel in the tests below.
class AnsweringUi final : public MemoryFileUi {
  public:
    QString openAnswer;
    QString saveAnswer;
    int openAsked = 0;
    std::vector<QString> proposed;
    std::vector<QString> messages;

    QString OpenFileName(QWidget*) override {
        ++openAsked;
        return openAnswer;
    }
    QString SaveFileName(QWidget*, const QString& name) override {
        proposed.push_back(name);
        return saveAnswer;
    }
    void Message(QWidget*, const QString& text) override { messages.push_back(text); }
};

// Counts UpdValues calls so a load can be shown to refresh the memory view exactly once.
class CountingMem final : public MemoryContainer {
  public:
    int updates = 0;
    void UpdValues() override { ++updates; }
};

// These are the exact bytes that a stack-only save of X = 12.5 and LX = 3 must write. Loading them
// gives Stk {3, 12.5, 0, 0, 0}, with LX in element 0.
const char kStackOnly[] =
    R"({"ID":"Q7N","TYPE":"MEMORY","LOGIC":"RPN","STK":{"X":12.5,"Y":0.0,"Z":0.0,"T":0.0,"LX":3.0}})";

class MemoryFileActionsTest : public EngineTest {
  protected:
    AnsweringUi ui;
    CountingMem mem;
    QTemporaryDir dir;

    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Installs the answering UI and the counting memory view before any test calls the file
        // actions.
        File_Actions::SetUi(&ui);
        Global_Variables::objMem = &mem;
    }

    void TearDown() override {
        // The dialog is deleted and its deferred deletions are flushed so that no dialog from one
        // test is still open or pending in the next. The real UI and the null memory view are
        // restored before the base TearDown.
        delete WFileData::Current();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        File_Actions::SetUi(nullptr);
        Global_Variables::objMem = &Frontend::NullMem();
        EngineTest::TearDown();
    }

    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    static void Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A failed ASSERT here returns only from the helper, but it still marks the test as
        // failed.
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    static QByteArray Read(const QString& path) {
        QFile file(path);
        // A missing file reads as "<missing>", so it can never match an expected empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // A state unlike the start-up state in every group.
    static void Fill() {
        // Fill gives each group a value that differs from the start-up state: stack, financial,
        // storage and cash-flow registers, program, and the date format setting.
        Calculator::Stk = {1, 2, 3, 4, 5};
        Calculator::Fin->PV = -1000;
        Calculator::StoReg[3] = 33;
        Calculator::Nj[3] = 4;
        Calculator::PrgLst[1] = "20";
        Calculator::prgLine = 1;
        Settings_Vars::fDate = "D.MY";
    }

    // The dialog counts as closed once Current() no longer returns it, even before the object
    // itself is deleted.
    static bool Closed() { return WFileData::Current() == nullptr; }
};

// ---- Reading guards ----

TEST_F(MemoryFileActionsTest, WhatIsNoPlainFileOrTooLargeIsRefusedBeforeItIsRead) {
    // A limit of a few bytes stands for the application's: a file only has
    // to cross it.
    constexpr qint64 kLimit = 1024;
    const QString fifo = Path("pipe.q7n");
    // Opening a FIFO for reading blocks until a writer appears, so it has to be refused before any
    // open is attempted.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString big = Path("big.q7n");
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // resize makes a 5 × limit file without writing its content.
        ASSERT_TRUE(file.resize(5 * kLimit));
    }
    const QString overCap = Path("over.q7n");
    // At one byte over, the check must be strictly greater than the limit.
    Write(overCap, QByteArray(kLimit + 1, ' '));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.q7n")));
    const std::pair<const char*, QString> cases[] = {
        {"a folder", Path("folder.q7n")},          {"a pipe (opening it would wait)", fifo},
        {"a device", QStringLiteral("/dev/zero")}, {"five times the limit", big},
        {"one byte over the limit", overCap},      {"a missing file", Path("none.q7n")},
    };
    for (const auto& [name, path] : cases) {
        const auto result = File_Actions::ReadFileBytes(path, kLimit);
        EXPECT_TRUE(result.error.has_value()) << name;
        // Every refusal comes with an error and no bytes, including the missing file.
        EXPECT_TRUE(result.bytes.isEmpty()) << name;
    }
    const QString good = Path("good.q7n");
    Write(good, kStackOnly);
    // The good file fits within the limit, so its acceptance tests the type checks and not only
    // the size check.
    ASSERT_LE(static_cast<qint64>(sizeof kStackOnly), kLimit);
    const auto result = File_Actions::ReadFileBytes(good, kLimit);
    EXPECT_FALSE(result.error.has_value());
    EXPECT_EQ(result.bytes, QByteArray(kStackOnly));
}

// ---- Loading ----

TEST_F(MemoryFileActionsTest, LoadingReplacesTheFilesGroupsEndsEntryAndRedraws) {
    Fill();
    Calculator::bEdit = true;
    Calculator::editNum = "7";
    ui.openAnswer = Path("Memory.q7n");
    Write(ui.openAnswer, kStackOnly);
    File_Actions::MemoryLoad();
    EXPECT_EQ(ui.openAsked, 1);
    // Only the stack came from the file. The storage registers and program set by Fill stay,
    // because the file has no such groups.
    EXPECT_EQ(Calculator::Stk, (std::array<double, 5>{3, 12.5, 0, 0, 0}));
    EXPECT_EQ(Calculator::StoReg[3], 33); // not in the file
    EXPECT_EQ(Calculator::PrgLst[1], "20");
    EXPECT_FALSE(Calculator::bEdit);
    EXPECT_TRUE(sys.alerts.empty());
    // The file's groups are applied and then the calculator is redrawn once and the memory view is
    // updated once.
    EXPECT_EQ(std::count(calc.events.begin(), calc.events.end(), "update"), 1);
    EXPECT_EQ(mem.updates, 1);
}

// A cancel changes nothing, not even the number being typed: after
// 7 ENTER 12 the next digit still goes on with 12, and the lift stays off.
TEST_F(MemoryFileActionsTest, CancellingTheOpenDialogChangesNothing) {
    Fill();
    Calculator::bEdit = true;
    Calculator::bLift = false;
    const MemoryFile::Snapshot before = MemoryFile::Capture();
    // An empty answer is a cancelled open dialog.
    ui.openAnswer.clear();
    File_Actions::MemoryLoad();
    EXPECT_TRUE(sys.alerts.empty());
    EXPECT_EQ(MemoryFile::Capture(), before);
    EXPECT_TRUE(Calculator::bEdit) << "number entry stays open";
    EXPECT_FALSE(Calculator::bLift);
}

TEST_F(MemoryFileActionsTest, ARefusedFileLeavesTheStateExactlyAsItWasAndSaysWhy) {
    const QString folder = Path("folder.q7n");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.q7n")));
    const QString big = Path("big.q7n");
    {
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(20 * 1024 * 1024));
    }
    struct Case {
        const char* name;
        QString path;
        // The folder and the 20 MB file are made before the loop, so those cases leave bytes empty
        // and nothing is written for them.
        QByteArray bytes; // written to path unless empty
        std::string alertStart;
    };
    const Case cases[] = {
        {"program without LOGIC", Path("a.q7n"), R"({"STK":{"X":9},"PRG":{"001":"20"}})",
         "Program Not Loaded .\nNot a program with RPN  logic."},
        {"a group of the wrong type", Path("b.q7n"), R"({"STK":{"X":9},"REG":[]})",
         "Memory File Not Loaded\n"},
        {"not JSON", Path("c.q7n"), R"({"STK":{"X" 9}})", "Not a Memory File\n"},
        {"the settings file", Path("Settings.txt"), R"({"DATE":"Y.MD","DECS":5,"NDIG":14})",
         "Nothing Loaded\n"},
        {"a file of blanks", Path("d.q7n"), "  \n", "Nothing Loaded\n"},
        {"a folder", folder, {}, "File Error\nCan't read the file '" + folder.toStdString() + "'."},
        {"20 MB", big, {}, "File Error\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill();
        const MemoryFile::Snapshot before = MemoryFile::Capture();
        if (!c.bytes.isEmpty()) {
            Write(c.path, c.bytes);
        }
        sys.alerts.clear();
        Calculator::bEdit = true;
        Calculator::bLift = false;
        ui.openAnswer = c.path;
        File_Actions::MemoryLoad();
        EXPECT_EQ(MemoryFile::Capture(), before);
        ASSERT_EQ(sys.alerts.size(), 1u);
        EXPECT_EQ(sys.alerts[0].substr(0, c.alertStart.size()), c.alertStart) << sys.alerts[0];
        // Refusals are reported through the alert alone and never set the calculator's error
        // state.
        EXPECT_FALSE(Global_Variables::bError);
        EXPECT_TRUE(Calculator::bEdit) << "number entry stays open";
        EXPECT_FALSE(Calculator::bLift);
    }
}

// ---- Saving ----

TEST_F(MemoryFileActionsTest, OkWritesTheTickedGroupsAsTheWholeFileAndCloses) {
    // The stack is set to exactly what kStackOnly holds, so the saved file must equal those bytes.
    Calculator::Stk = {3, 12.5, 0, 0, 0};
    ui.saveAnswer = Path("Memory.q7n");
    Write(ui.saveAnswer, QByteArray(50000, 'x')); // an older, longer file
    File_Actions::ShowSaveDialog(SaveCaller::StackList);
    WFileData::Current()->buOk()->click();
    // The old file is 50000 bytes, so equality proves the file was replaced whole. It was not
    // overwritten in place with a tail left over.
    EXPECT_EQ(Read(ui.saveAnswer), QByteArray(kStackOnly));
    ASSERT_EQ(ui.proposed.size(), 1u);
    EXPECT_TRUE(ui.proposed[0].endsWith(QStringLiteral("/Memory.q7n")));
    EXPECT_TRUE(sys.alerts.empty());
    EXPECT_TRUE(Closed());
}

TEST_F(MemoryFileActionsTest, AFileWithoutTheExtensionIsWrittenUnderExactlyThatName) {
    ui.saveAnswer = Path("budget");
    // The program list ticks only the program group, and with an empty program the file holds
    // "PRG":{} after the header.
    File_Actions::ShowSaveDialog(SaveCaller::ProgramList);
    WFileData::Current()->buOk_Action();
    EXPECT_EQ(Read(ui.saveAnswer), QByteArray(R"({"ID":"Q7N","TYPE":"MEMORY","LOGIC":"RPN","PRG":{}})"));
}

TEST_F(MemoryFileActionsTest, CancellingTheSaveDialogWritesNothingSaysNothingAndCloses) {
    ui.saveAnswer.clear();
    File_Actions::ShowSaveDialog(SaveCaller::FileMenu);
    WFileData::Current()->buOk_Action();
    // The save dialog was still asked once; its empty answer then writes no file and shows no
    // alert or message.
    EXPECT_EQ(ui.proposed.size(), 1u);
    EXPECT_TRUE(sys.alerts.empty());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    EXPECT_TRUE(Closed());
}

TEST_F(MemoryFileActionsTest, OkWithNoBoxTickedSaysSoAndStaysOpenAsItWas) {
    File_Actions::ShowSaveDialog(SaveCaller::FileMenu);
    WFileData* dialog = WFileData::Current();
    // With nothing ticked, both the Ok click and Return on the default button show the message.
    // Neither one reaches the save dialog.
    dialog->SetTicked({});
    dialog->buOk()->click();
    QTest::keyClick(dialog, Qt::Key_Return); // the default button
    EXPECT_EQ(ui.messages,
              (std::vector<QString>{QStringLiteral("At least One data type should be selected"),
                                    QStringLiteral("At least One data type should be selected")}));
    EXPECT_TRUE(ui.proposed.empty());
    // Events are processed so that a deferred close, if one had been queued, would already have
    // happened before the checks.
    QCoreApplication::processEvents();
    ASSERT_EQ(WFileData::Current(), dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->Ticked(), Groups{});
}

TEST_F(MemoryFileActionsTest, AFailedSaveKeepsThePreviousFileAndTheDialog) {
    Calculator::PrgLst[1] = "20";
    ui.saveAnswer = Path("Memory.q7n");
    Write(ui.saveAnswer, "previous");
    File_Actions::ShowSaveDialog(SaveCaller::FileMenu);
    // The new file (some 5 KB) cannot grow past 1 KB.
    {
        // The size limit holds only within this scope and so applies only to the save. Holds()
        // confirms it took effect, so the failure comes from the limit.
        const FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Holds());
        WFileData::Current()->buOk_Action();
    }

    EXPECT_EQ(Read(ui.saveAnswer), QByteArray("previous"));
    // Only the previous file remains in the folder: the failed save left no other file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Memory.q7n")});
    ASSERT_EQ(sys.alerts.size(), 1u);
    EXPECT_EQ(
        sys.alerts[0].rfind("File Error\nCan't save the file '" + ui.saveAnswer.toStdString() + "'.", 0), 0u)
        << sys.alerts[0];
    QCoreApplication::processEvents();
    EXPECT_NE(WFileData::Current(), nullptr);
}

TEST_F(MemoryFileActionsTest, SavingIntoAMissingFolderSaysWhyAndStaysOpen) {
    ui.saveAnswer = Path("missing/Memory.q7n");
    File_Actions::ShowSaveDialog(SaveCaller::FileMenu);
    WFileData::Current()->buOk_Action();
    ASSERT_EQ(sys.alerts.size(), 1u);
    EXPECT_EQ(sys.alerts[0].rfind("File Error\n", 0), 0u);
    QCoreApplication::processEvents();
    EXPECT_NE(WFileData::Current(), nullptr);
}

// ---- The dialogs' folder ----

// A failed save or load must not send the next dialog into its folder (a
// save typed into /proc once made the next dialog open there, for good).
TEST_F(MemoryFileActionsTest, TheFolderIsRememberedOnlyAfterASaveOrLoadThatSucceeded) {
    QTemporaryDir second;
    QTemporaryDir third;
    ASSERT_TRUE(second.isValid() && third.isValid());
    // Saves to the given answer and then shows another save dialog that is cancelled, only to
    // learn which name it proposes. That name shows the folder remembered from the first save.
    const auto proposedAfter = [&](const QString& answer) {
        ui.saveAnswer = answer;
        ui.proposed.clear();
        File_Actions::ShowSaveDialog(SaveCaller::StackList);
        WFileData::Current()->buOk_Action();
        delete WFileData::Current(); // a failed save leaves it open
        ui.saveAnswer.clear();
        File_Actions::ShowSaveDialog(SaveCaller::StackList);
        WFileData::Current()->buOk_Action();
        return ui.proposed.back();
    };
    EXPECT_EQ(proposedAfter(Path("Memory.q7n")), Path("Memory.q7n")) << "a save that succeeded";
    // The failed save into a missing folder keeps the earlier folder, and the later successful
    // save moves it to the second folder.
    EXPECT_EQ(proposedAfter(second.filePath(QStringLiteral("missing/x.q7n"))), Path("Memory.q7n"))
        << "a save into a folder that does not exist";
    EXPECT_EQ(proposedAfter(second.filePath(QStringLiteral("x.q7n"))),
              second.filePath(QStringLiteral("Memory.q7n")))
        << "the next save that succeeded";

    const QString refused = third.filePath(QStringLiteral("wrong.q7n"));
    // The file is refused for its ID, so the load fails after the file was read successfully.
    Write(refused, R"({"ID":"Q8N","STK":{"X":1}})");
    ui.openAnswer = refused;
    File_Actions::MemoryLoad();
    EXPECT_EQ(File_Actions::LastFolder(), second.path()) << "a refused load";
    ui.openAnswer = third.filePath(QStringLiteral("missing.q7n"));
    File_Actions::MemoryLoad();
    EXPECT_EQ(File_Actions::LastFolder(), second.path()) << "a file that is not there";
    ui.openAnswer = third.filePath(QStringLiteral("good.q7n"));
    Write(ui.openAnswer, kStackOnly);
    File_Actions::MemoryLoad();
    EXPECT_EQ(File_Actions::LastFolder(), third.path()) << "a load that succeeded";

    // A remembered folder that is gone since: the default folder, never a
    // folder that does not exist.
    ASSERT_TRUE(third.remove());
    // Once the remembered folder has been removed, LastFolder falls back to the default folder,
    // which exists.
    EXPECT_EQ(File_Actions::LastFolder(), File_Actions::DefaultFolder());
    EXPECT_TRUE(QFileInfo(File_Actions::LastFolder()).isDir());
}

// The proposed name is absolute, in a folder that exists: the documents
// folder where there is one, else the home folder.
TEST_F(MemoryFileActionsTest, TheProposedNameLiesInTheDocumentsFolderOrElseTheHomeFolder) {
    // HOME is saved and restored at the end because the default folder is worked out from it while
    // the test runs.
    const QByteArray oldHome = qgetenv("HOME");
    QTemporaryDir forgotten;
    // A remembered folder that is then removed makes the save dialog fall back to the default
    // folder in both passes.
    File_Actions::RememberFolder(forgotten.filePath(QStringLiteral("x.q7n")));
    forgotten.remove(); // so the default folder is asked for
    for (const bool documents : {false, true}) {
        SCOPED_TRACE(documents ? "with a Documents folder" : "without a Documents folder");
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        if (documents) {
            ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Documents")));
        }
        // HOME is changed per pass, so the default folder is looked up at the time of each call
        // and not cached.
        qputenv("HOME", home.path().toLocal8Bit());
        const QString folder = documents ? home.filePath(QStringLiteral("Documents")) : home.path();
        ui.proposed.clear();
        ui.saveAnswer.clear();
        File_Actions::ShowSaveDialog(SaveCaller::FileMenu);
        WFileData::Current()->buOk_Action();
        ASSERT_EQ(ui.proposed.size(), 1u);
        EXPECT_EQ(ui.proposed[0], folder + QStringLiteral("/Memory.q7n"));
        EXPECT_TRUE(QDir::isAbsolutePath(ui.proposed[0]));
        // The cancelled save still records the default folder as the last folder, so the open
        // dialog starts there too.
        EXPECT_EQ(File_Actions::LastFolder(), folder) << "the open dialog starts there too";
    }
    qputenv("HOME", oldHome);
}

// What the real file dialogs show: memory files only, in the folder of the
// last file used, with "Memory.q7n" proposed for a save; and they tell a
// file's type by its name, never by reading it (a read of /proc/kmsg never
// returns, and a dialog listing /proc hung the application).
TEST_F(MemoryFileActionsTest, TheRealDialogsListMemoryFilesAndProposeTheDefaultName) {
    ForgetAskedQuit(); // each dialog waits until the test answers it
    // With no UI installed, File_Actions::Ui() returns the real dialogs, which this test answers
    // through the timer below.
    File_Actions::SetUi(nullptr);
    File_Actions::RememberFolder(Path("earlier.q7n"));
    // Its bytes say PDF; its name says nothing.
    const QFileInfo unnamed(Path("report"));
    Write(unnamed.filePath(), "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<<>>\nendobj\n");
    // The file's content is confirmed to read as PDF, so a different type in the dialog shows that
    // the dialog did not look inside the file.
    const QString byContent = QMimeDatabase().mimeTypeForFile(unnamed).name();
    ASSERT_EQ(byContent, QStringLiteral("application/pdf"));
    struct Seen {
        QStringList filters;
        QString folder;
        QStringList selected;
        QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
        QString unnamedType;
        // This starts true, so if the look never ran, the EXPECT_FALSE checks below fail.
        bool customFolderIcons = true;
    };
    // Looks at the dialog once it is up, then cancels it; a look still
    // waiting when the test ends is dropped with `scope`.
    const QObject scope;
    const auto look = [&unnamed, &scope](Seen& seen) {
        // The single shot fires from inside the modal dialog's own event loop, which the blocking
        // open and save calls run. It fires once the dialog is up.
        QTimer::singleShot(0, &scope, [&seen, &unnamed] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            ASSERT_NE(dialog->iconProvider(), nullptr);
            seen = {dialog->nameFilters(),
                    dialog->directory().absolutePath(),
                    dialog->selectedFiles(),
                    dialog->acceptMode(),
                    dialog->iconProvider()->type(unnamed),
                    !dialog->testOption(QFileDialog::DontUseCustomDirectoryIcons)};
            // Rejecting acts as a cancel, so the open call returns an empty name and the save
            // writes nothing.
            dialog->reject();
        });
    };
    const QString pdfComment = QMimeDatabase().mimeTypeForName(byContent).comment();
    Seen open;
    look(open);
    EXPECT_TRUE(File_Actions::Ui().OpenFileName(nullptr).isEmpty());
    EXPECT_EQ(open.filters, QStringList{QStringLiteral("Memory (*.q7n)")});
    EXPECT_EQ(open.folder, dir.path());
    EXPECT_EQ(open.mode, QFileDialog::AcceptOpen);
    // The type is not empty but differs from the PDF comment, so the dialog took the type from the
    // name alone.
    EXPECT_FALSE(open.unnamedType.isEmpty());
    EXPECT_NE(open.unnamedType, pdfComment) << "the file was read";
    EXPECT_FALSE(open.customFolderIcons);

    Seen save;
    look(save);
    File_Actions::ShowSaveDialog(SaveCaller::FileMenu);
    WFileData::Current()->buOk_Action();
    EXPECT_EQ(save.filters, QStringList{QStringLiteral("Memory (*.q7n)")});
    EXPECT_EQ(save.folder, dir.path());
    EXPECT_EQ(save.selected, QStringList{Path("Memory.q7n")});
    EXPECT_EQ(save.mode, QFileDialog::AcceptSave);
    EXPECT_NE(save.unnamedType, pdfComment) << "the file was read";
    EXPECT_FALSE(save.customFolderIcons);
    // Only the PDF-like file remains: the cancelled save created nothing.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("report")});
    EXPECT_TRUE(Closed());
}

// ---- The data-group dialog ----

TEST_F(MemoryFileActionsTest, EachCallerTicksItsOwnGroups) {
    // FileMenu ticks all five groups, and each list ticks only its own group.
    const std::pair<SaveCaller, Groups> cases[] = {
        {SaveCaller::FileMenu, {true, true, true, true, true}},
        {SaveCaller::StackList, {.stk = true}},
        {SaveCaller::FinancialList, {.fin = true}},
        {SaveCaller::RegisterList, {.reg = true}},
        {SaveCaller::ProgramList, {.prg = true}},
    };
    for (const auto& [caller, groups] : cases) {
        // Each request reuses the one dialog and replaces its ticks, which the next test checks
        // directly.
        File_Actions::ShowSaveDialog(caller);
        WFileData* dialog = WFileData::Current();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->Ticked(), groups) << static_cast<int>(caller);
    }
    // Through the boxes themselves: only "Program Memory" from the program list.
    WFileData* dialog = WFileData::Current();
    EXPECT_TRUE(dialog->cbPrgm()->isChecked());
    EXPECT_FALSE(dialog->cbPref()->isChecked());
    EXPECT_FALSE(dialog->cbStk()->isChecked());
}

TEST_F(MemoryFileActionsTest, ALaterRequestReachesTheOneOpenDialog) {
    File_Actions::ShowSaveDialog(SaveCaller::RegisterList);
    const QPointer<WFileData> first = WFileData::Current();
    File_Actions::ShowSaveDialog(SaveCaller::FileMenu);
    EXPECT_EQ(WFileData::Current(), first.data());
    EXPECT_EQ(first->Ticked(), Groups::All());
    File_Actions::ShowSaveDialog(SaveCaller::StackList);
    EXPECT_EQ(WFileData::Current(), first.data());
    EXPECT_EQ(first->Ticked(), Groups{.stk = true});
    // The dialog appears exactly once among the top-level widgets, so the requests did not create
    // a second window.
    EXPECT_EQ(QApplication::topLevelWidgets().count(QPointer<QWidget>(first).data()), 1);
}

TEST_F(MemoryFileActionsTest, ALaterRequestBringsBackAMinimisedDialog) {
    File_Actions::ShowSaveDialog(SaveCaller::RegisterList);
    WFileData* dialog = WFileData::Current();
    dialog->showMinimized();
    ASSERT_TRUE(dialog->isMinimized());
    // A request on a minimised dialog restores it and applies the new caller's ticks.
    File_Actions::ShowSaveDialog(SaveCaller::FileMenu);
    EXPECT_EQ(WFileData::Current(), dialog);
    EXPECT_FALSE(dialog->isMinimized());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->Ticked(), Groups::All());
}

TEST_F(MemoryFileActionsTest, CancelAndEscapeCloseAndTheNextDialogIsFresh) {
    File_Actions::ShowSaveDialog(SaveCaller::StackList);
    QPointer<WFileData> first = WFileData::Current();
    first->buCancel()->click();
    // Current() is null as soon as the dialog is cancelled, although the object itself is only
    // deleted later.
    EXPECT_EQ(WFileData::Current(), nullptr);
    EXPECT_TRUE(ui.proposed.empty());
    EXPECT_TRUE(sys.alerts.empty());

    // Asked again before the closed one is gone: a new dialog, which stays.
    QPointer<WFileData> fresh = WFileData::Instance();
    EXPECT_NE(fresh.data(), first.data());
    EXPECT_EQ(fresh->Ticked(), Groups::All());
    // The first dialog is deleted within a second while the new one survives that deletion and
    // stays visible.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 1000));
    EXPECT_FALSE(fresh.isNull());
    EXPECT_TRUE(fresh->isVisible());

    // Escape closes the dialog the same way Cancel does.
    QTest::keyClick(fresh, Qt::Key_Escape);
    EXPECT_EQ(WFileData::Current(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fresh.isNull(); }, 1000));

    // The window's close button.
    WFileData::Instance()->close();
    EXPECT_EQ(WFileData::Current(), nullptr);
}

TEST_F(MemoryFileActionsTest, TheDialogIsModelessAndOfFixedSize) {
    File_Actions::ShowSaveDialog(SaveCaller::FileMenu);
    WFileData* dialog = WFileData::Current();
    EXPECT_FALSE(dialog->isModal());
    // Minimum and maximum equal the size, which makes the size fixed.
    EXPECT_EQ(dialog->size(), QSize(200, 270));
    EXPECT_EQ(dialog->minimumSize(), QSize(200, 270));
    EXPECT_EQ(dialog->maximumSize(), QSize(200, 270));
    // Ok is the default button, so Return triggers it, as the no-box test relies on.
    EXPECT_TRUE(dialog->buOk()->isDefault());
    EXPECT_EQ(dialog->buOk()->text(), QStringLiteral("Ok"));
    EXPECT_EQ(dialog->cbStk()->text(), QStringLiteral("Stack Registers"));
    // Top to bottom: stack, financial, registers, program, settings.
    EXPECT_LT(dialog->cbStk()->y(), dialog->cbFin()->y());
    EXPECT_LT(dialog->cbFin()->y(), dialog->cbRegs()->y());
    EXPECT_LT(dialog->cbRegs()->y(), dialog->cbPrgm()->y());
    EXPECT_LT(dialog->cbPrgm()->y(), dialog->cbPref()->y());
    EXPECT_LT(dialog->buCancel()->x(), dialog->buOk()->x());
    const QString grab = qEnvironmentVariable("Q7N_GRAB_DIR");
    // A screenshot of the dialog is saved only when Q7N_GRAB_DIR is set.
    if (!grab.isEmpty()) {
        dialog->grab().save(QDir(grab).filePath(QStringLiteral("WFileData.png")));
    }
}

} // namespace
