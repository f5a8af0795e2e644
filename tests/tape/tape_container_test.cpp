#include <gtest/gtest.h>

#include <cstdio>

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/stack_keys.h"
#include "support/engine_fixture.h"
#include "support/file_size_limit.h"
#include "support/key_helpers.h"
#include "support/rule_name.h"
#include "support/tape_cells.h"
#include "tape/tape_container.h"
#include "tape/tape_list.h"
#include "tape/tape_model.h"
#include "tape/tool_button.h"

using TapeFile::Row;
using TapeFile::Rows;

namespace {

class RecordingMessages final : public Gui::TapeMessages {
  public:
    QStringList shown;
    void ShowMessage(const QString& text) override { shown << text; }
};

class ThrowingSystem final : public SystemServices {
  public:
    void PlaySound(const std::string&, int) override { throw std::runtime_error("no audio device"); }
    void Speak(const std::string&) override {}
    void ShowStopAlert(const std::string&) override {}
};

// Holds the reading of the tape file back, as a long file on a busy machine
// would, until it is let go or asked to stop; then reads as the panel's own
// reader does: given `length`, only the bytes the file had when the panel
// opened it. A reading still held when the test ends is let go; what it
// shares with the test lives as long as the reading does.
class HeldReader {
  public:
    ~HeldReader() { LetGo(); }
    Gui::TapeContainer::Reader Reader(qint64 length = -1) {
        return [state = state_, length](const QString& path, const TapeFile::Limits& limits,
                                        std::stop_token stop) {
            const auto nothingWanted = [&] { return stop.stop_requested(); };
            {
                std::unique_lock<std::mutex> lock(state->mutex);
                state->thread = std::this_thread::get_id();
                // The stop tells nobody when it is asked for: it is looked at.
                const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                while (!state->letGo && !nothingWanted() && std::chrono::steady_clock::now() < giveUp)
                    state->changed.wait_for(lock, std::chrono::milliseconds(2));
                state->stoppedByWish = !state->letGo && nothingWanted();
            }
            TapeStore::LoadResult result =
                TapeStore::Load(path, static_cast<qint64>(limits.bytes), limits.rows, stop, length);
            const std::lock_guard<std::mutex> lock(state->mutex);
            state->status = result.status;
            return result;
        };
    }
    void LetGo() {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        state_->letGo = true;
        state_->changed.notify_all();
    }
    std::thread::id Thread() {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->thread;
    }
    bool StoppedByWish() {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->stoppedByWish;
    }
    std::optional<TapeStore::LoadStatus> Status() {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->status;
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool letGo = false;
        bool stoppedByWish = false;
        std::thread::id thread;
        std::optional<TapeStore::LoadStatus> status;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

class TapePanelTest : public EngineTest {
  protected:
    QTemporaryDir dir;
    RecordingMessages messages;
    std::vector<bool> checks; // the View menu's check mark, as set
    std::unique_ptr<Gui::TapeContainer> panel;

    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        Global_Variables::colorFrm = {130, 127, 83};
        QGuiApplication::clipboard()->clear();
        panel = MakePanel();
    }

    std::unique_ptr<Gui::TapeContainer> MakePanel() {
        auto made = std::make_unique<Gui::TapeContainer>();
        made->setDataFolder(dir.path());
        made->setMessages(&messages);
        made->setViewCheckHook([this](bool checked) { checks.push_back(checked); });
        return made;
    }

    // Opens the panel and waits until its file has been read.
    static void Open(Gui::TapeContainer& opened) {
        opened.Event_Open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.Loading(); }));
    }

    QString FilePath() const { return dir.filePath(QStringLiteral("PaperData.txt")); }

    void WriteFile(const QByteArray& bytes) const {
        QFile file(FilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray ReadFile() const {
        QFile file(FilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    QString Cell(int row, int column) const {
        return panel->lbList()->model()->index(row, column).data().toString();
    }

    // The whole row lies inside the list's visible area.
    bool InView(int row) const {
        const Gui::TapeList* list = panel->lbList();
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        return list->viewport()->rect().contains(cell);
    }

    static void Click(Gui::buToolMaster* button) {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(25, 15));
    }

    std::vector<std::string> SoundNames() const {
        std::vector<std::string> names;
        for (const auto& sound : sys.sounds)
            names.push_back(sound.first);
        return names;
    }
};

struct LayoutCase {
    const char* rule;
    int height;
    QRect list;
    int buttonTop;
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.rule;
}

class TapePanelLayout : public TapePanelTest, public testing::WithParamInterface<LayoutCase> {};

TEST_P(TapePanelLayout, ControlsFollowTheirAnchors) {
    const LayoutCase& c = GetParam();
    const Gui::TapeLayoutRects r = Gui::TapeLayout(250, c.height);
    EXPECT_EQ(r.bckRect, QRect(0, -1, 250, c.height + 1));
    EXPECT_EQ(r.lbList, c.list);
    EXPECT_EQ(r.buPrintDsp, QRect(10, c.buttonTop, 50, 30));
    EXPECT_EQ(r.buTrace, QRect(70, c.buttonTop, 50, 30));
    EXPECT_EQ(r.buCopy, QRect(130, c.buttonTop, 50, 30));
    EXPECT_EQ(r.buClear, QRect(190, c.buttonTop, 50, 30));
    EXPECT_EQ(r.lblKeystroke, QRect(5, 0, 120, 20));
    EXPECT_EQ(r.lblDisplay, QRect(125, 0, 120, 20));

    // The panel as the main window sizes it.
    panel->setGeometry(250, 0, 250, c.height);
    panel->show();
    EXPECT_EQ(panel->lbList()->geometry(), c.list);
    EXPECT_EQ(panel->buClear()->geometry(), QRect(190, c.buttonTop, 50, 30));
    EXPECT_EQ(panel->buPrintDsp()->geometry(), QRect(10, c.buttonTop, 50, 30));
    EXPECT_EQ(panel->lblDisplay()->geometry(), QRect(125, 0, 120, 20));
}

INSTANTIATE_TEST_SUITE_P(
    Heights, TapePanelLayout,
    testing::Values(LayoutCase{"smallest scale, 350 high", 350, QRect(5, 20, 240, 280), 310},
                    LayoutCase{"full scale, 1400 high", 1400, QRect(5, 20, 240, 1330), 1360}),
    NamedByRule{});

TEST_F(TapePanelTest, StartsHiddenAndTakesNoFocus) {
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(panel->focusPolicy(), Qt::NoFocus);
    // The list and the buttons are reached with the keyboard alone: a click
    // leaves the focus with the calculator.
    for (QWidget* control :
         {static_cast<QWidget*>(panel->lbList()), static_cast<QWidget*>(panel->buPrintDsp()),
          static_cast<QWidget*>(panel->buTrace()), static_cast<QWidget*>(panel->buCopy()),
          static_cast<QWidget*>(panel->buClear())}) {
        EXPECT_EQ(control->focusPolicy(), Qt::TabFocus);
    }
    EXPECT_EQ(panel->lblKeystroke()->text(), QStringLiteral("Keystroke"));
    EXPECT_EQ(panel->buTrace()->TitleNormal, QStringLiteral("Trace"));
}

// Left to right Print, Trace, Copy, Clear; each caption the same lit and
// unlit; each press sounds, shows the overlay while held, and the release
// clicks up and lifts it.
TEST_F(TapePanelTest, ToolButtonsCaptionsSoundsAndHeldLook) {
    struct ButtonCase {
        Gui::buToolMaster* button;
        QString caption;
        QString speak;
        std::vector<std::string> pressSounds;
    };
    const std::vector<ButtonCase> cases{
        {panel->buPrintDsp(), "Print", "Print Display", {"TypeReturn.wav", "TypeReturn.wav"}},
        {panel->buTrace(), "Trace", "Set Trace Mode", {"Click.wav"}},
        {panel->buCopy(), "Copy", "Copy Paper Tape to Clipboard", {"Click.wav"}},
        {panel->buClear(), "Clear", "Clear Tape", {"Click.wav"}},
    };
    panel->setGeometry(0, 0, 250, 500);
    panel->show();
    int left = -1;
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.caption.toStdString());
        EXPECT_GT(c.button->x(), left);
        left = c.button->x();
        EXPECT_EQ(c.button->TitleNormal, c.caption);
        EXPECT_EQ(c.button->TitleSelected, c.caption);
        EXPECT_EQ(c.button->Speak, c.speak);
        EXPECT_EQ(c.button->TitleColorNormal, QColor(250, 250, 250));
        EXPECT_EQ(c.button->TitleColorSelected, QColor(250, 250, 250));

        sys.sounds.clear();
        QTest::mousePress(c.button, Qt::LeftButton, {}, QPoint(25, 15));
        EXPECT_EQ(SoundNames(), c.pressSounds);
        EXPECT_TRUE(c.button->down);
        QTest::mouseRelease(c.button, Qt::LeftButton, {}, QPoint(25, 15));
        EXPECT_FALSE(c.button->down);
        EXPECT_EQ(SoundNames().back(), "ClickUp.wav");
    }
}

TEST_F(TapePanelTest, OpenWithoutAFileFollowsTraceMode) {
    for (const bool trace : {false, true}) {
        SCOPED_TRACE(trace);
        checks.clear();
        Settings_Vars::bTrace = trace;
        Global_Variables::bPrint = !trace;
        panel->Event_Open();
        EXPECT_TRUE(panel->rows().empty());
        EXPECT_EQ(Global_Variables::bPrint, trace);
        EXPECT_EQ(panel->buTrace()->bSelect, trace);
        EXPECT_EQ(checks, std::vector<bool>{true});
    }
    EXPECT_EQ(panel->bckRectFill(), QColor(130, 127, 83));
    EXPECT_EQ(panel->buCopy()->frameColor, QColor(130, 127, 83));
    QCoreApplication::processEvents();
    EXPECT_TRUE(messages.shown.isEmpty());
}

TEST_F(TapePanelTest, OpenLoadsTheFileSilently) {
    WriteFile("[ 1 ]\t 1.00\r\n\t 2.00\rno tab\n");
    panel->PrintKey("dropped", "at open");
    sys.sounds.clear();
    Open(*panel);
    EXPECT_EQ(panel->rows(), (Rows{{"[ 1 ]", " 1.00"}, {"", " 2.00"}, {"no tab", ""}}));
    EXPECT_TRUE(sys.sounds.empty());
}

TEST_F(TapePanelTest, PrintKeyAppendsWhateverPrintingAndVisibilitySay) {
    Global_Variables::bPrint = false;
    ASSERT_FALSE(panel->isVisible());
    panel->PrintKey("[ + ]", " 3.00");
    panel->PrintKey("", " 12.5");
    EXPECT_EQ(panel->rows(), (Rows{{"[ + ]", " 3.00"}, {"", " 12.5"}}));
    EXPECT_EQ(SoundNames(), (std::vector<std::string>{"TypeReturn.wav", "TypeReturn.wav"}));
    EXPECT_EQ(panel->lbList()->model()->index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    EXPECT_EQ(panel->lbList()->model()->index(1, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() &
                  Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);

    Settings_Vars::bEffSnd = false;
    sys.sounds.clear();
    panel->PrintKey("[ - ]", " 1.00");
    EXPECT_EQ(panel->rows().size(), 3u);
    EXPECT_TRUE(sys.sounds.empty());
}

TEST_F(TapePanelTest, FailingSoundNeverStopsARow) {
    ThrowingSystem failing;
    Global_Variables::objSystem = &failing;
    panel->PrintKey("[ ENTER ]", " 1.00");
    EXPECT_EQ(panel->rows(), (Rows{{"[ ENTER ]", " 1.00"}}));
}

TEST_F(TapePanelTest, TabCrLfInACellShowAsBlanks) {
    panel->PrintKey("a\tb", "1\r\n2");
    EXPECT_EQ(Cell(0, 0), QStringLiteral("a b"));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("1  2"));
}

TEST_F(TapePanelTest, NewestRowStaysInView) {
    panel->setGeometry(0, 0, 250, 350);
    panel->show();
    for (int i = 0; i < 40; ++i) {
        panel->PrintKey("[ " + std::to_string(i) + " ]", " 1.00");
        ASSERT_TRUE(InView(i)) << "row " << i;
    }
    // Rows printed while the panel is hidden are in view once it is shown.
    panel->hide();
    for (int i = 40; i < 70; ++i)
        panel->PrintKey("[ " + std::to_string(i) + " ]", " 1.00");
    panel->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return InView(69); }));
}

TEST_F(TapePanelTest, CloseWritesTheTapeAndTheNextOpenRestoresIt) {
    Settings_Vars::bTrace = true;
    Open(*panel);
    panel->PrintKey("[ 2 ] [ ENTER ]", " 2.00");
    panel->PrintKey("", "  lead");
    panel->PrintKey("X =  2.00", "L");
    ASSERT_EQ(panel->Event_Close(), QString());
    EXPECT_EQ(ReadFile(), QByteArray("[ 2 ] [ ENTER ]\t 2.00\n\t  lead\nX =  2.00\tL\n"));
    EXPECT_FALSE(Global_Variables::bPrint);
    EXPECT_EQ(checks, (std::vector<bool>{true, false}));

    auto next = MakePanel();
    Open(*next);
    EXPECT_EQ(next->rows(), (Rows{{"[ 2 ] [ ENTER ]", " 2.00"}, {"", "  lead"}, {"X =  2.00", "L"}}));
}

TEST_F(TapePanelTest, ClearThenQuitLeavesAnEmptyFile) {
    WriteFile("a\t1\nb\t2\n");
    Settings_Vars::bTrace = true;
    Open(*panel);
    Click(panel->buClear());
    EXPECT_TRUE(panel->rows().empty());
    EXPECT_TRUE(Settings_Vars::bTrace);
    EXPECT_TRUE(Global_Variables::bPrint);
    EXPECT_EQ(SoundNames(), (std::vector<std::string>{"Click.wav", "ClickUp.wav"}));
    ASSERT_EQ(panel->Event_Close(), QString());
    EXPECT_EQ(ReadFile(), QByteArray());
    auto next = MakePanel();
    Open(*next);
    EXPECT_TRUE(next->rows().empty());
}

// A start-up that stops before the panel opens has never read the file: the
// quit must not replace the saved tape by whatever the unopened panel holds.
TEST_F(TapePanelTest, ClosingAPanelThatNeverOpenedKeepsTheFile) {
    WriteFile("a\t1\nb\t2\n");
    panel->PrintKey("[ 1 ]", " 1.00");
    Global_Variables::bPrint = true;
    EXPECT_EQ(panel->Event_Close(), QString());
    EXPECT_EQ(ReadFile(), QByteArray("a\t1\nb\t2\n"));
    EXPECT_FALSE(Global_Variables::bPrint);
}

const QByteArray kTwoRows = "a\t1\r\nb\t2\r\n"; // CR LF: a file written again would show

struct ReadingCase {
    const char* rule;
    QByteArray file;
    // What the user does while the file is read (the panel, the file's path).
    std::function<void(Gui::TapeContainer&, const QString&)> meanwhile;
    TapeCells rows;            // once the file has been read
    QString closed;            // words of what the quit's save says, or nothing said
    QByteArray saved;          // the file after it
    const char* note;          // a word of the one note shown, or nothing shown
    bool readingGoesOn = true; // through what the user did meanwhile
};

void PrintTo(const ReadingCase& c, std::ostream* os) {
    *os << c.rule;
}

class TapePanelReading : public TapePanelTest, public testing::WithParamInterface<ReadingCase> {};

// The file is read on a thread of its own while the window goes on: what is
// printed meanwhile comes after the file's rows, a Clear meanwhile wins and
// is written at once, and the file is written at the quit only when the tape
// changed since it was read. The tape holds at most 3 rows here.
TEST_P(TapePanelReading, WhileTheFileIsRead) {
    const ReadingCase& c = GetParam();
    WriteFile(c.file);
    HeldReader held;
    panel->setReader(held.Reader());
    panel->setLimits({3, 1000});
    panel->Event_Open();
    ASSERT_TRUE(panel->Loading());
    c.meanwhile(*panel, FilePath());
    EXPECT_EQ(panel->Loading(), c.readingGoesOn);
    held.LetGo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->Loading(); }));
    EXPECT_NE(held.Thread(), std::this_thread::get_id());
    EXPECT_EQ(panel->rows(), RowsOf(c.rows));
    const QString closed = panel->Event_Close();
    if (c.closed.isEmpty())
        EXPECT_EQ(closed, QString());
    else
        EXPECT_TRUE(closed.contains(c.closed)) << closed.toStdString();
    EXPECT_EQ(ReadFile(), c.saved);
    if (c.note == nullptr) {
        QTest::qWait(20);
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(' ').toStdString();
    } else {
        ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.shown.isEmpty(); }));
        EXPECT_EQ(messages.shown.size(), 1);
        EXPECT_TRUE(messages.shown[0].contains(QString::fromLatin1(c.note)))
            << messages.shown[0].toStdString();
    }
}

void Nothing(Gui::TapeContainer&, const QString&) {}

void PrintPlus(Gui::TapeContainer& tape, const QString&) {
    tape.PrintKey("[ + ]", " 3.00");
}

void PressClear(Gui::TapeContainer& tape) {
    QTest::mouseClick(tape.buClear(), Qt::LeftButton, {}, QPoint(25, 15));
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TapePanelReading,
    testing::Values(
        ReadingCase{"nothing printed: the file's rows, the file left as it is", kTwoRows, Nothing,
                    TapeCells{{"a", "1"}, {"b", "2"}}, QString(), kTwoRows, nullptr},
        ReadingCase{"a row printed meanwhile comes after the file's rows, written after its own bytes",
                    kTwoRows, PrintPlus, TapeCells{{"a", "1"}, {"b", "2"}, {"[ + ]", " 3.00"}}, QString(),
                    kTwoRows + "[ + ]\t 3.00\n", nullptr},
        ReadingCase{"rows printed past the limits are left out, as on a full tape", kTwoRows,
                    [](Gui::TapeContainer& tape, const QString&) {
                        tape.PrintKey("[ 1 ]", " 1.00");
                        tape.PrintKey("[ 2 ]", " 2.00");
                    },
                    TapeCells{{"a", "1"}, {"b", "2"}, {"[ 1 ]", " 1.00"}}, QString(),
                    kTwoRows + "[ 1 ]\t 1.00\n", "full"},
        ReadingCase{"every row printed meanwhile left out: the file left as it is",
                    "a\t1\r\nb\t2\r\nc\t3\r\n", PrintPlus, TapeCells{{"a", "1"}, {"b", "2"}, {"c", "3"}},
                    QString(), "a\t1\r\nb\t2\r\nc\t3\r\n", "full"},
        ReadingCase{"Clear wins: the file's rows never come in, the file is emptied at once", kTwoRows,
                    [](Gui::TapeContainer& tape, const QString& path) {
                        PrintPlus(tape, path);
                        PressClear(tape);
                        EXPECT_EQ(FileBytes(path), QByteArray());
                    },
                    TapeCells{}, QString(), "", nullptr, false},
        ReadingCase{"Clear on the tape still empty wins the same", kTwoRows,
                    [](Gui::TapeContainer& tape, const QString&) { PressClear(tape); }, TapeCells{},
                    QString(), "", nullptr, false},
        ReadingCase{"a row printed after Clear is all the tape holds", kTwoRows,
                    [](Gui::TapeContainer& tape, const QString& path) {
                        PressClear(tape);
                        PrintPlus(tape, path);
                    },
                    TapeCells{{"[ + ]", " 3.00"}}, QString(), "[ + ]\t 3.00\n", nullptr, false},
        ReadingCase{"a save meanwhile with nothing printed leaves the file, and the reading goes on",
                    kTwoRows,
                    [](Gui::TapeContainer& tape, const QString& path) {
                        EXPECT_EQ(tape.Event_Close(), QString());
                        EXPECT_EQ(FileBytes(path), kTwoRows);
                    },
                    TapeCells{{"a", "1"}, {"b", "2"}}, QString(), kTwoRows, nullptr},
        ReadingCase{
            "a file refused once read: told then, the file never replaced, the printed row beside it",
            "a\nb\nc\nd\n", PrintPlus, TapeCells{{"[ + ]", " 3.00"}},
            "too large to be a paper tape (over 64 MiB or over 8,388,608 rows), so it was left as it is: "
            "the one row printed in this run could not be added to it. The tape's one row was saved in a "
            "new file beside it",
            "a\nb\nc\nd\n", "too large"},
        ReadingCase{"gone before it was read, nothing printed: an empty one made", QByteArray(),
                    [](Gui::TapeContainer&, const QString& path) { QFile::remove(path); }, TapeCells{},
                    QString(), "", nullptr}),
    NamedByRule{});

// A save while the file is read (a quit, or a session manager's save) does
// not wait for the reading: the file's own rows stay as they are and the
// rows printed meanwhile go after them. The reading goes on, reading only
// what the file held before, so the tape shows the file's rows ahead of the
// printed ones and a second save adds nothing twice.
TEST_F(TapePanelTest, SaveWhileTheFileIsReadAddsThePrintedRowsAndTheReadingGoesOn) {
    WriteFile(kTwoRows);
    HeldReader held;
    panel->setReader(held.Reader(kTwoRows.size()));
    panel->Event_Open();
    panel->PrintKey("[ + ]", " 3.00");
    EXPECT_EQ(panel->Event_Close(), QString());
    EXPECT_EQ(ReadFile(), kTwoRows + "[ + ]\t 3.00\n");
    EXPECT_TRUE(panel->Loading());
    held.LetGo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->Loading(); }));
    EXPECT_EQ(panel->rows(), (Rows{{"a", "1"}, {"b", "2"}, {"[ + ]", " 3.00"}}));
    panel->PrintKey("[ 1 ]", " 1.00");
    EXPECT_EQ(panel->Event_Close(), QString());
    EXPECT_EQ(ReadFile(), kTwoRows + "[ + ]\t 3.00\n[ 1 ]\t 1.00\n");
    // The tape is the file again: a Clear empties both.
    Click(panel->buClear());
    EXPECT_EQ(panel->Event_Close(), QString());
    EXPECT_EQ(ReadFile(), QByteArray());
    QTest::qWait(20);
    EXPECT_TRUE(messages.shown.isEmpty()) << messages.shown.join(' ').toStdString();
}

// While its file is written (the quit runs the writing on another thread
// and handles events meanwhile), the tape stands still: a row printed and
// a reading that ends meanwhile come in once the file is written, so the
// file holds the tape as it was when the save began; Clear meanwhile does
// nothing. The next save writes the row.
TEST_F(TapePanelTest, WhileItsFileIsWrittenTheTapeStandsStill) {
    WriteFile(kTwoRows);
    HeldReader held;
    panel->setReader(held.Reader(kTwoRows.size()));
    panel->Event_Open();
    panel->PrintKey("[ + ]", " 3.00");
    const QString closed = panel->Event_Close([&](const std::function<void()>& work) {
        panel->PrintKey("[ 1 ]", " 1.00");
        held.LetGo();
        ASSERT_TRUE(QTest::qWaitFor([&] { return held.Status().has_value(); }));
        QTest::qWait(50); // the reading's end is handed over through the event loop
        Click(panel->buClear());
        EXPECT_EQ(panel->rows(), (Rows{{"[ + ]", " 3.00"}}));
        work();
    });
    EXPECT_EQ(closed, QString());
    EXPECT_EQ(ReadFile(), kTwoRows + "[ + ]\t 3.00\n");
    EXPECT_FALSE(panel->Loading());
    EXPECT_EQ(panel->rows(), (Rows{{"a", "1"}, {"b", "2"}, {"[ + ]", " 3.00"}, {"[ 1 ]", " 1.00"}}));
    EXPECT_EQ(panel->Event_Close(), QString());
    EXPECT_EQ(ReadFile(), kTwoRows + "[ + ]\t 3.00\n[ 1 ]\t 1.00\n");
}

// The process may end from inside a close's wait (the window system went
// away), once the work has ended: that close never comes back, and the
// close the end runs tells what its work wrote instead of writing again.
TEST_F(TapePanelTest, ACloseThatNeverCameBackIsToldByTheNext) {
    struct NeverCameBack {};
    WriteFile(kTwoRows);
    Open(*panel);
    panel->PrintKey("[ + ]", " 3.00");
    // Replaced by another program: the tape goes beside it, and the user
    // is told where.
    const QByteArray other = "other\trow\n";
    {
        QFile replacement(FilePath() + QStringLiteral(".new"));
        ASSERT_TRUE(replacement.open(QIODevice::WriteOnly));
        ASSERT_EQ(replacement.write(other), other.size());
    }
    ASSERT_EQ(std::rename(QFile::encodeName(FilePath() + QStringLiteral(".new")).constData(),
                          QFile::encodeName(FilePath()).constData()),
              0);
    QString told;
    EXPECT_THROW(panel->Event_Close([&](const std::function<void()>& work) {
        work();
        told = panel->Event_Close();
        throw NeverCameBack{};
    }),
                 NeverCameBack);
    EXPECT_TRUE(told.contains(QStringLiteral("was changed by another program"))) << told.toStdString();
    const QStringList beside = QDir(dir.path()).entryList({QStringLiteral("PaperData 20*.txt")}, QDir::Files);
    ASSERT_EQ(beside.size(), 1);
    EXPECT_TRUE(told.contains(dir.filePath(beside[0]))) << told.toStdString();
    QFile kept(dir.filePath(beside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("a\t1\nb\t2\n[ + ]\t 3.00\n")); // the whole tape, once
    EXPECT_EQ(ReadFile(), other);
    EXPECT_EQ(checks, (std::vector<bool>{true, false}));
}

// A file as long as a tape may be takes no row more at the quit: the row
// printed meanwhile is left out of it, and the user is told so.
TEST_F(TapePanelTest, QuitWhileAFullFileIsReadTellsWhatItCouldNotTake) {
    const QByteArray full = "a\t1\nb\t2\nc\t3\n";
    WriteFile(full);
    HeldReader held;
    panel->setReader(held.Reader());
    panel->setLimits({3, 1000});
    panel->Event_Open();
    panel->PrintKey("[ + ]", " 3.00");
    const QString closed = panel->Event_Close();
    EXPECT_TRUE(closed.contains(QStringLiteral("full: one row printed in this run could not be added")))
        << closed.toStdString();
    EXPECT_EQ(ReadFile(), full);
}

struct FailedReadCase {
    const char* rule;
    Gui::TapeContainer::Reader reader;
    TapeCells rows;   // the tape once the reading ended
    const char* note; // words of the note
};

void PrintTo(const FailedReadCase& c, std::ostream* os) {
    *os << c.rule;
}

class TapePanelFailedRead : public TapePanelTest, public testing::WithParamInterface<FailedReadCase> {};

// A reading that does not bring every row of the file in never lets the
// file be replaced by less: it keeps its own bytes, a Clear included, and
// the rows printed since go after them. The note says what the tape starts
// with.
TEST_P(TapePanelFailedRead, KeepsTheFileAndAddsThePrintedRows) {
    const FailedReadCase& c = GetParam();
    WriteFile(kTwoRows);
    panel->setReader(c.reader);
    Open(*panel);
    EXPECT_EQ(panel->rows(), RowsOf(c.rows));
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.shown.size() == 1; }));
    EXPECT_TRUE(messages.shown[0].contains(QString::fromLatin1(c.note))) << messages.shown[0].toStdString();
    EXPECT_TRUE(messages.shown[0].contains(QStringLiteral("The file is kept as it is")));
    EXPECT_EQ(panel->Event_Close(), QString());
    EXPECT_EQ(ReadFile(), kTwoRows) << "unchanged: left as it is";

    Click(panel->buClear());
    panel->PrintKey("[ 7 ]", " 7.00");
    panel->PrintKey("[ ENTER ]", " 7.00");
    EXPECT_EQ(panel->Event_Close(), QString());
    EXPECT_EQ(ReadFile(), kTwoRows + "[ 7 ]\t 7.00\n[ ENTER ]\t 7.00\n");
}

TapeStore::LoadResult OutOfMemory(const QString&, const TapeFile::Limits&, std::stop_token) {
    throw std::bad_alloc();
}

TapeStore::LoadResult SomeOtherFailure(const QString&, const TapeFile::Limits&, std::stop_token) {
    throw std::length_error("no row that long");
}

TapeStore::LoadResult FirstRowThenAFailure(const QString&, const TapeFile::Limits&, std::stop_token) {
    return {{{"a", "1"}}, TapeStore::LoadStatus::Partial};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TapePanelFailedRead,
    testing::Values(FailedReadCase{"out of memory", OutOfMemory, TapeCells{}, "not enough memory"},
                    FailedReadCase{"another failure", SomeOtherFailure, TapeCells{},
                                   "The tape starts empty."},
                    FailedReadCase{"a failure after a row", FirstRowThenAFailure, TapeCells{{"a", "1"}},
                                   "with the one row read before the failure"}),
    NamedByRule{});

// A Clear while the file is read settles what the file should hold: it
// ends the reading and writes the cleared tape at once, so the file's old
// rows never come in.
TEST_F(TapePanelTest, ClearWhileTheFileIsReadIsSavedWithoutWaitingForIt) {
    WriteFile(kTwoRows);
    HeldReader held;
    panel->setReader(held.Reader());
    panel->Event_Open();
    panel->PrintKey("[ 1 ]", " 1.00");
    PressClear(*panel);
    EXPECT_EQ(ReadFile(), QByteArray()) << "written at once";
    panel->PrintKey("[ + ]", " 3.00");
    EXPECT_EQ(panel->Event_Close(), QString());
    EXPECT_EQ(ReadFile(), "[ + ]\t 3.00\n");
    EXPECT_FALSE(panel->Loading());
    EXPECT_TRUE(held.StoppedByWish());
    QTest::qWait(20);
    EXPECT_EQ(panel->rows(), (Rows{{"[ + ]", " 3.00"}}));
    EXPECT_EQ(panel->Event_Close(), QString());
    EXPECT_EQ(ReadFile(), "[ + ]\t 3.00\n");
}

// Printing while the file is read leaves room for the file's rows: a row
// that would not fit beside them is refused at once, not shown and then
// dropped when they come in.
TEST_F(TapePanelTest, PrintingWhileTheFileIsReadLeavesRoomForIt) {
    WriteFile("a\t1\nb\t2\n"); // 8 bytes, written back as read
    HeldReader held;
    panel->setReader(held.Reader());
    panel->setLimits({100, 20});
    panel->Event_Open();
    panel->PrintKey("[ + ]", " 3.00"); // 12 bytes: 20 with the file's
    panel->PrintKey("", "");           // 2 bytes: room for it alone
    EXPECT_EQ(panel->rows(), (Rows{{"[ + ]", " 3.00"}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.shown.size() == 1; }));
    EXPECT_TRUE(messages.shown[0].contains(QStringLiteral("full")));
    held.LetGo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->Loading(); }));
    EXPECT_EQ(panel->rows(), (Rows{{"a", "1"}, {"b", "2"}, {"[ + ]", " 3.00"}}));
    QTest::qWait(20);
    EXPECT_EQ(messages.shown.size(), 1);
}

// On a shown tape the row printed while the file was read is the one in
// view once the file's rows are in.
TEST_F(TapePanelTest, RowPrintedWhileTheFileIsReadStaysInView) {
    QByteArray file;
    for (int i = 0; i < 40; ++i)
        file += "[ " + QByteArray::number(i) + " ]\t 1.00\n";
    WriteFile(file);
    HeldReader held;
    panel->setReader(held.Reader());
    panel->setGeometry(0, 0, 250, 350);
    panel->show();
    panel->Event_Open();
    panel->PrintKey("[ 40 ]", " 1.00");
    held.LetGo();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->Loading(); }));
    ASSERT_EQ(panel->rows().size(), 41u);
    EXPECT_EQ(panel->rows().back(), (Row{"[ 40 ]", " 1.00"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return InView(40); }));
}

TEST_F(TapePanelTest, FailedSaveIsReportedAndLeavesPrintingAndCheckMark) {
    panel->setDataFolder(dir.filePath(QStringLiteral("no-such-folder")));
    Settings_Vars::bTrace = true;
    Open(*panel);
    panel->PrintKey("[ 1 ]", " 1.00");
    // The title, then why, as the system words it.
    EXPECT_EQ(panel->Event_Close().toStdString(),
              "Error Saving Paper Tape content\n\n" + std::string(std::strerror(ENOENT)));
    EXPECT_TRUE(Global_Variables::bPrint);
    EXPECT_EQ(checks, std::vector<bool>{true});
}

// A quit whose save cannot be made, whichever way it writes: the user is
// told, in the system's words, and the file stays exactly as it was (or
// absent, where it went with its folder), with nothing written beside it.
TEST_F(TapePanelTest, AQuitsSaveThatCannotBeMadeSaysWhyAndLeavesTheFileAsItWas) {
    const QByteArray old = "old\trow\n";
    const struct {
        const char* how;
        std::function<void()> meanwhile; // after the file was read
        bool diskFull;                   // no file may grow past 1 KiB
        int error;                       // why, as the system words it
        QByteArray left;                 // the file afterwards
    } cases[] = {
        {"rows added after the file's own, on a full disk", [] {}, true, EFBIG, old},
        {"the file written anew after a Clear, on a full disk", [this] { Click(panel->buClear()); }, true,
         EFBIG, old},
        {"the data folder removed since the start",
         [this] { ASSERT_TRUE(QDir(dir.path()).removeRecursively()); }, false, ENOENT, "<missing>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        WriteFile(old);
        checks.clear();
        panel = MakePanel();
        Settings_Vars::bTrace = true;
        Open(*panel);
        c.meanwhile();
        for (int i = 0; i < 2000; ++i)
            panel->PrintKey("[ f ] [ NPV ]", " 1,234,567.89");
        QString said;
        {
            std::optional<FileSizeLimit> limit;
            if (c.diskFull) {
                limit.emplace(1024);
                ASSERT_TRUE(limit->Holds());
            }
            said = panel->Event_Close();
        }
        EXPECT_TRUE(said.startsWith("Error Saving Paper Tape content\n\n")) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromLocal8Bit(std::strerror(c.error)))) << said.toStdString();
        EXPECT_EQ(ReadFile(), c.left);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                  c.left == "<missing>" ? QStringList{} : QStringList{QStringLiteral("PaperData.txt")});
        EXPECT_TRUE(Global_Variables::bPrint);
        EXPECT_EQ(checks, std::vector<bool>{true});
    }
}

TEST_F(TapePanelTest, OversizedFileIsRefusedOnceAndNeverOverwritten) {
    {
        QFile file(FilePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(64 * 1024 * 1024 + 1));
    }
    Open(*panel);
    EXPECT_TRUE(panel->rows().empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.shown.size() == 1; }));
    EXPECT_TRUE(messages.shown[0].contains(QStringLiteral("too large")));
    EXPECT_EQ(checks, std::vector<bool>{true});

    // Unchanged (clearing an empty tape changes nothing): nothing to save,
    // nothing to say.
    Click(panel->buClear());
    EXPECT_EQ(panel->Event_Close(), QString());
    EXPECT_EQ(messages.shown.size(), 1);

    // Printed rows: why the file does not take them, and where they went.
    panel->PrintKey("[ 1 ]", " 1.00");
    const QString closed = panel->Event_Close();
    EXPECT_TRUE(
        closed.startsWith(QStringLiteral("The paper tape file \"%1\" is too large to be a paper tape (over "
                                         "64 MiB or over 8,388,608 rows), so it was left as it is: the one "
                                         "row printed in this run could not be added to it.")
                              .arg(FilePath())))
        << closed.toStdString();
    EXPECT_EQ(QFileInfo(FilePath()).size(), 64 * 1024 * 1024 + 1);
    const QStringList beside = QDir(dir.path()).entryList({QStringLiteral("PaperData 20*.txt")}, QDir::Files);
    ASSERT_EQ(beside.size(), 1);
    EXPECT_TRUE(closed.contains(dir.filePath(beside[0])));
    QFile kept(dir.filePath(beside[0]));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "[ 1 ]\t 1.00\n");
}

struct FullCase {
    const char* rule;
    TapeFile::Limits limits;
    std::size_t kept;
};

void PrintTo(const FullCase& c, std::ostream* os) {
    *os << c.rule;
}

class TapePanelFull : public TapePanelTest, public testing::WithParamInterface<FullCase> {};

// A traced run past the tape's limits must never save a tape the next start
// refuses: the tape stops at the limits its file is read with, says so once,
// and every row it took comes back.
TEST_P(TapePanelFull, StopsAtTheLimitsItIsReadWith) {
    const FullCase& c = GetParam();
    panel->setLimits(c.limits);
    Open(*panel);
    // Rows of 12 bytes as written.
    for (int i = 0; i < 7; ++i)
        panel->PrintKey("[ " + std::to_string(i) + " ]", " 1.00");
    ASSERT_EQ(panel->rows().size(), c.kept);
    EXPECT_EQ(panel->rows().back(), (Row{"[ " + std::to_string(c.kept - 1) + " ]", " 1.00"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages.shown.isEmpty(); }));
    QTest::qWait(20);
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.shown[0].contains(QStringLiteral("full"))) << messages.shown[0].toStdString();
    ASSERT_EQ(panel->Event_Close(), QString());

    auto next = MakePanel();
    next->setLimits(c.limits);
    Open(*next);
    EXPECT_EQ(next->rows(), panel->rows());
    QTest::qWait(20);
    EXPECT_EQ(messages.shown.size(), 1); // nothing refused at the start

    // Cleared, the tape takes rows again, and filling it again is told again.
    Click(next->buClear());
    for (int i = 0; i < 7; ++i)
        next->PrintKey("[ " + std::to_string(i) + " ]", " 1.00");
    EXPECT_EQ(next->rows().size(), c.kept);
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.shown.size() == 2; }));
}

INSTANTIATE_TEST_SUITE_P(Cases, TapePanelFull,
                         testing::Values(FullCase{"row limit", {5, 1000}, 5},
                                         FullCase{"byte limit", {100, 50}, 4},
                                         FullCase{"both at once", {4, 48}, 4}),
                         NamedByRule{});

// A file that fails in the middle of reading (here a link to a file every
// read of which fails) is reported once and kept while the tape is unchanged.
struct ChangedAtQuitCase {
    const char* rule;
    // Another program's doing, after the tape read the file.
    std::function<void(const QString& path, const QString& notes)> change;
};

void PrintTo(const ChangedAtQuitCase& c, std::ostream* os) {
    *os << c.rule;
}

class TapePanelChangedFile : public TapePanelTest, public testing::WithParamInterface<ChangedAtQuitCase> {};

// A file another program changed after the tape read it is never written,
// nor the file a link made since leads to: the tape goes to a new file
// beside it, and the user is told where.
TEST_P(TapePanelChangedFile, IsLeftAsItIsAndTheTapeGoesBesideIt) {
    WriteFile("a\t1\n");
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("my notes\n");
    }
    Open(*panel);
    panel->PrintKey("[ + ]", " 3.00");
    GetParam().change(FilePath(), notes);
    const QByteArray there = ReadFile();
    const QString closed = panel->Event_Close();
    EXPECT_TRUE(closed.startsWith(
        QStringLiteral("The paper tape file \"%1\" was changed by another program").arg(FilePath())))
        << closed.toStdString();
    EXPECT_EQ(ReadFile(), there);
    QFile kept(notes);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "my notes\n");
    const QStringList beside = QDir(dir.path()).entryList({QStringLiteral("PaperData 20*.txt")}, QDir::Files);
    ASSERT_EQ(beside.size(), 1);
    EXPECT_TRUE(
        closed.endsWith(QStringLiteral("The tape's 2 rows were saved in a new file beside it, \"%1\".")
                            .arg(dir.filePath(beside[0]))))
        << closed.toStdString();
    QFile saved(dir.filePath(beside[0]));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), "a\t1\n[ + ]\t 3.00\n");
    // The rest of the run writes there.
    panel->PrintKey("[ 1 ]", " 1.00");
    EXPECT_EQ(panel->Event_Close(), QString());
    saved.seek(0);
    EXPECT_EQ(saved.readAll(), "a\t1\n[ + ]\t 3.00\n[ 1 ]\t 1.00\n");
    EXPECT_EQ(ReadFile(), there);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TapePanelChangedFile,
    testing::Values(ChangedAtQuitCase{"replaced by another file (mv)",
                                      [](const QString& path, const QString&) {
                                          const QString other = path + QStringLiteral(".other");
                                          QFile file(other);
                                          ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                                          file.write("OTHER\n");
                                          file.close();
                                          ASSERT_EQ(std::rename(QFile::encodeName(other).constData(),
                                                                QFile::encodeName(path).constData()),
                                                    0);
                                      }},
                    ChangedAtQuitCase{"made a link to another file (ln -sf)",
                                      [](const QString& path, const QString& notes) {
                                          ASSERT_TRUE(QFile::remove(path));
                                          ASSERT_TRUE(QFile::link(notes, path));
                                      }},
                    ChangedAtQuitCase{"written to by another program",
                                      [](const QString& path, const QString&) {
                                          QFile file(path);
                                          ASSERT_TRUE(file.open(QIODevice::Append));
                                          file.write("x\ty\n");
                                      }},
                    ChangedAtQuitCase{"rewritten where it stands to the same length",
                                      [](const QString& path, const QString&) {
                                          QFile file(path);
                                          ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // cut, then written
                                          file.write("b\t2\n");
                                      }},
                    ChangedAtQuitCase{"a folder in its place",
                                      [](const QString& path, const QString&) {
                                          ASSERT_TRUE(QFile::remove(path));
                                          ASSERT_TRUE(QDir().mkdir(path));
                                      }}),
    NamedByRule{});

// A file whose times were set since (touch, a backup tool, a sync client)
// holds the same bytes: the rows printed go after them, with no note.
TEST_F(TapePanelTest, TouchedFileTakesThePrintedRowsInPlace) {
    WriteFile("a\t1\n");
    Open(*panel);
    panel->PrintKey("[ + ]", " 3.00");
    {
        QFile file(FilePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(
            file.setFileTime(QDateTime::currentDateTime().addDays(-3), QFileDevice::FileModificationTime));
    }
    EXPECT_EQ(panel->Event_Close(), QString());
    EXPECT_EQ(ReadFile(), "a\t1\n[ + ]\t 3.00\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("PaperData.txt")});
}

// A reader that holds the file locked for a moment (a backup, a viewer) is
// waited for, and the caller is told first so that it can say so: the rows
// still go where the file stands once it lets go.
TEST_F(TapePanelTest, ALockHeldForAMomentIsWaitedFor) {
    WriteFile("a\t1\n");
    Open(*panel);
    panel->PrintKey("[ + ]", " 3.00");
    int locked[2];
    int letGo[2];
    ASSERT_EQ(pipe(locked), 0);
    ASSERT_EQ(pipe(letGo), 0);
    const QByteArray name = QFile::encodeName(FilePath()); // nothing allocated after the fork
    const pid_t reader = fork();
    ASSERT_GE(reader, 0);
    if (reader == 0) {
        const int fd = open(name.constData(), O_RDONLY);
        struct flock lock {};
        lock.l_type = F_RDLCK;
        lock.l_whence = SEEK_SET;
        const char done = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
        [[maybe_unused]] const ssize_t told = write(locked[1], &done, 1);
        char asked = 0;
        [[maybe_unused]] const ssize_t heard = read(letGo[0], &asked, 1);
        _exit(0); // the lock goes with the process
    }
    char held = 0;
    ASSERT_EQ(read(locked[0], &held, 1), 1);
    ASSERT_EQ(held, 'y');
    int waits = 0;
    const QString closed = panel->Event_Close({}, [&] {
        ++waits;
        const char go = 'g';
        ASSERT_EQ(write(letGo[1], &go, 1), 1);
    });
    waitpid(reader, nullptr, 0);
    for (const int end : {locked[0], locked[1], letGo[0], letGo[1]})
        close(end);
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(closed, QString());
    EXPECT_EQ(ReadFile(), "a\t1\n[ + ]\t 3.00\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("PaperData.txt")});
}

// What a save beside the file left when its process was ended is cleared
// as the tape opens; another program's file of such a name stays.
TEST_F(TapePanelTest, OpeningClearsWhatAnEndedSaveLeft) {
    WriteFile("a\t1\n");
    const QString left = dir.filePath(QStringLiteral("PaperData 2026-01-02 03.04.05.txt.1a2b3c4d"));
    const QString theirs = dir.filePath(QStringLiteral("PaperData 2026-01-02 03.04.05.txt.0badf00d"));
    for (const auto& [at, bytes] :
         {std::pair{left, QByteArray("[ 7 ]\t 7.00\n\n[unfinished save 1a2b3c4d]\n")},
          std::pair{theirs, QByteArray("their notes\n")}}) {
        QFile file(at);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    Open(*panel);
    EXPECT_FALSE(QFile::exists(left));
    QFile kept(theirs);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "their notes\n");
}

// A file that could not be opened is not promised the rows printed: the
// note says where they will go, and the quit puts them there.
TEST_F(TapePanelTest, UnopenedFileIsPromisedOnlyWhatTheQuitDoes) {
    WriteFile(kTwoRows);
    panel->setReader([](const QString&, const TapeFile::Limits&, std::stop_token) {
        return TapeStore::LoadResult{{}, TapeStore::LoadStatus::Unreadable};
    });
    Open(*panel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.shown.size() == 1; }));
    EXPECT_TRUE(messages.shown[0].endsWith(QStringLiteral(
        "The file is kept as it is; it cannot take rows where it stands, so the rows printed from now on are "
        "saved in a new file beside it when the application quits.")))
        << messages.shown[0].toStdString();
    panel->PrintKey("[ + ]", " 3.00");
    const QString closed = panel->Event_Close();
    const QStringList beside = QDir(dir.path()).entryList({QStringLiteral("PaperData 20*.txt")}, QDir::Files);
    ASSERT_EQ(beside.size(), 1);
    EXPECT_TRUE(
        closed.endsWith(QStringLiteral("The one row printed since was saved in a new file beside it, \"%1\".")
                            .arg(dir.filePath(beside[0]))))
        << closed.toStdString();
    EXPECT_EQ(ReadFile(), kTwoRows);
}

// A file the tape could not take whole (here its last row grows past the
// limit as it is read back: the damaged byte becomes three) is never
// replaced by less: a Clear leaves every row of it.
TEST_F(TapePanelTest, TrimmedFileKeepsItsRowsThroughAClear) {
    const QByteArray file = "\xFF\t1\n\xFF\t2\n"; // 8 bytes, 12 as read back
    WriteFile(file);
    panel->setLimits({100, 10});
    Open(*panel);
    ASSERT_EQ(panel->rows().size(), 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.shown.size() == 1; }));
    EXPECT_TRUE(messages.shown[0].contains(QStringLiteral("The file is kept as it is, a Clear included")))
        << messages.shown[0].toStdString();
    Click(panel->buClear());
    EXPECT_EQ(panel->Event_Close(), QString());
    EXPECT_EQ(ReadFile(), file);
}

TEST_F(TapePanelTest, FileThatFailsToReadIsReportedAndKept) {
    if (!QFile::exists(QStringLiteral("/proc/self/mem")))
        GTEST_SKIP() << "no /proc";
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), FilePath()));
    Open(*panel);
    EXPECT_TRUE(panel->rows().empty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages.shown.size() == 1; }));
    EXPECT_TRUE(messages.shown[0].contains(QStringLiteral("could not be read")));
    EXPECT_EQ(panel->Event_Close(), QString());
    EXPECT_EQ(QFileInfo(FilePath()).symLinkTarget(), QStringLiteral("/proc/self/mem"));
    EXPECT_EQ(messages.shown.size(), 1);
}

TEST_F(TapePanelTest, PrintEndsEntryAndPrintsX) {
    KeyHelpers::Type("12.5");
    ASSERT_TRUE(Calculator::bEdit);
    Click(panel->buPrintDsp());
    EXPECT_FALSE(Calculator::bEdit);
    // The display form of a non-negative number begins with a blank.
    EXPECT_EQ(panel->rows(), (Rows{{"X =  12.50", "L"}}));
    EXPECT_EQ(SoundNames(), (std::vector<std::string>{"TypeReturn.wav", "TypeReturn.wav", "ClickUp.wav"}));
}

TEST_F(TapePanelTest, PrintInProgramModePrintsTheShownLine) {
    SetStack(7);
    Calculator::bPrgMode = true;
    Calculator::prgLine = 3;
    Calculator::dspLine = " 003,    40";
    Calculator::bEdit = true; // left alone in program mode
    Click(panel->buPrintDsp());
    EXPECT_EQ(panel->rows(), (Rows{{" 003,    40", "L"}}));
    EXPECT_TRUE(Calculator::bEdit);
    EXPECT_EQ(Calculator::prgLine, 3);
    EXPECT_EQ(Calculator::Stk[1], 7);
}

TEST_F(TapePanelTest, TracePressedTogglesTraceLightAndPrinting) {
    for (const bool trace : {false, true}) {
        for (const bool print : {false, true}) {
            SCOPED_TRACE(testing::Message() << "trace " << trace << " print " << print);
            Settings_Vars::bTrace = trace;
            Global_Variables::bPrint = print;
            Click(panel->buTrace());
            EXPECT_EQ(Settings_Vars::bTrace, !trace);
            EXPECT_EQ(panel->buTrace()->bSelect, !trace);
            EXPECT_EQ(Global_Variables::bPrint, !trace);
            Click(panel->buTrace());
            EXPECT_EQ(Settings_Vars::bTrace, trace);
            EXPECT_EQ(panel->buTrace()->bSelect, trace);
            EXPECT_EQ(Global_Variables::bPrint, trace);
        }
    }
}

TEST_F(TapePanelTest, CopyPutsTheRowsOnTheClipboard) {
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    Click(panel->buCopy());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());

    panel->PrintKey("[ 1 ]", " 1.00");
    panel->PrintKey("", " 2.00");
    Click(panel->buCopy());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("[ 1 ]\t 1.00\n\t 2.00"));
}

// The engine prints through the installed panel while Trace is on; the rows
// reach the file at the quit and come back at the next start.
TEST_F(TapePanelTest, EngineRowsAreKeptAcrossRuns) {
    Global_Variables::objTape = panel.get();
    Open(*panel);
    panel->setGeometry(0, 0, 250, 350);
    panel->show();
    Click(panel->buTrace());
    ASSERT_TRUE(Global_Variables::bPrint);
    KeyHelpers::Type("3");
    KeyHelpers::Enter();
    KeyHelpers::Type("2");
    KeyHelpers::Enter();
    KeyHelpers::Type("1");
    Calculator::Key33(); // R-down
    const Rows printed{
        {"[ ENTER ]", " 3.00"}, {"[ ENTER ]", " 2.00"}, {"", " 1.00"}, {"[ R\xE2\x86\x93 ]", " 2.00"}};
    EXPECT_EQ(panel->rows(), printed);
    ASSERT_EQ(panel->Event_Close(), QString());

    auto next = MakePanel();
    Open(*next);
    EXPECT_EQ(next->rows(), printed);
    EXPECT_TRUE(Global_Variables::bPrint); // trace mode stayed on
}

// Rows lie by their number alone: on a long tape the newest row is in view
// after each print, the scroll bar catches up with it, a click selects the
// row under it, and a print after the user scrolled away shows the newest
// row again.
TEST_F(TapePanelTest, LongTapeScrollsAndSelectsByRow) {
    QByteArray file;
    for (int i = 0; i < 5000; ++i)
        file += "[ " + QByteArray::number(i) + " ]\t 1.00\n";
    WriteFile(file);
    panel->setGeometry(0, 0, 250, 350);
    panel->show();
    Open(*panel);
    panel->PrintKey("[ 5000 ]", " 1.00");
    ASSERT_TRUE(InView(5000));
    EXPECT_FALSE(InView(5000 - 20));
    Gui::TapeList* list = panel->lbList();
    QScrollBar* bar = list->verticalScrollBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->maximum() > 0 && bar->value() == bar->maximum(); }));
    const int shown = list->viewport()->height() / Gui::TapeList::kRowHeight;
    EXPECT_EQ(bar->maximum(), 5001 - shown);

    const QRect cell = list->visualRect(list->model()->index(4998, 1));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    const QModelIndexList selected = list->selectionModel()->selectedIndexes();
    ASSERT_EQ(selected.size(), 2);
    EXPECT_EQ(selected[0].row(), 4998);
    EXPECT_EQ(selected[1].row(), 4998);
    EXPECT_EQ(list->indexAt(cell.center()), list->model()->index(4998, 1));

    bar->setValue(0);
    EXPECT_TRUE(InView(0));
    EXPECT_FALSE(InView(5000));
    panel->PrintKey("[ 5001 ]", " 1.00");
    EXPECT_TRUE(InView(5001));
}

// What a cleared row showed must not come back on the row printed in its place.
TEST_F(TapePanelTest, ClearedRowsLeaveNoTextBehind) {
    panel->setGeometry(0, 0, 250, 350);
    panel->show();
    panel->PrintKey("[ 8 ] [ 8 ] [ 8 ]", " 888.00");
    ASSERT_TRUE(QTest::qWaitFor([&] { return InView(0); }));
    panel->grab(); // painted once with the old texts
    Click(panel->buClear());
    panel->PrintKey("", "");
    const QRect cell = panel->lbList()->visualRect(panel->lbList()->model()->index(0, 0));
    const QRect row(panel->lbList()->viewport()->mapTo(panel.get(), cell.topLeft()),
                    QSize(panel->lbList()->viewport()->width(), cell.height()));
    const QImage image = panel->grab(row).toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dark += image.pixelColor(x, y).lightness() < 100 ? 1 : 0;
    EXPECT_EQ(dark, 0);
}

TEST_F(TapePanelTest, GetInstanceMakesOnePanel) {
    Gui::TapeContainer* first = Gui::TapeContainer::getInstance();
    EXPECT_EQ(Gui::TapeContainer::getInstance(), first);
    EXPECT_FALSE(first->isVisible());
    delete first;
}

// TapeCells are pale yellow with black text, the frame shows around the list.
TEST_F(TapePanelTest, PaintsPaperCellsInsideTheFrame) {
    Settings_Vars::bTrace = true; // Trace lit in the picture
    Open(*panel);
    for (int i = 1; i <= 12; ++i)
        panel->PrintKey("[ " + std::to_string(i) + " ] [ ENTER ]", " " + std::to_string(i) + ".00");
    panel->setGeometry(0, 0, 250, 500);
    panel->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return InView(11); }));
    panel->lbList()->selectRow(9);
    panel->buCopy()->down = true; // held, for the eye
    const QImage image = panel->grab().toImage();
    if (const QByteArray folder = qgetenv("Q7N_SNAPSHOT_DIR"); !folder.isEmpty())
        image.save(QString::fromLocal8Bit(folder) + QStringLiteral("/tape_panel.png"));
    EXPECT_EQ(image.pixelColor(2, 250), QColor(130, 127, 83));
    // Left edge of the first visible cell: paper, clear of any text.
    const QRect cell = panel->lbList()->visualRect(panel->lbList()->model()->index(11, 0));
    const QPoint inList = panel->lbList()->viewport()->mapTo(panel.get(), cell.topLeft() + QPoint(2, 2));
    EXPECT_EQ(image.pixelColor(inList), QColor(255, 255, 200));
    // The selected row keeps a highlight over the paper.
    const QRect selected = panel->lbList()->visualRect(panel->lbList()->model()->index(9, 0));
    const QPoint inSelected =
        panel->lbList()->viewport()->mapTo(panel.get(), selected.topLeft() + QPoint(2, 2));
    EXPECT_NE(image.pixelColor(inSelected), QColor(255, 255, 200));
}

} // namespace
