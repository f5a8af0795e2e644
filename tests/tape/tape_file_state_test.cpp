// What the tape file holds after the run, from how its reading ended, what
// was printed and cleared, and how the run ended: the tape panel itself on
// a file of its own, its reading held back until the test ends it as each
// case says. The file's rows come in ahead of those printed meanwhile, a
// Clear while the file is read is written at once, and rows the file may
// not take go to a file beside it, which the rest of the run writes to.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <utility>

#include "support/engine_fixture.h"
#include "tape/tape_container.h"
#include "tape/tape_file_state.h"
#include "tape/tool_button.h"

namespace {

class SilentMessages final : public Gui::TapeMessages {
  public:
    void ShowMessage(const QString&) override {}
};

enum class Read { Missing, Whole, InPart, Trimmed, Failed, Refused, StillReading };
// Once; a session save, s printed, then the quit; a session save while the
// file is still read (after p1), then the rest of the run.
enum class Quit { Once, SessionThenQuit, SessionDuringRead };

const char* Name(Read r) {
    switch (r) {
    case Read::Missing:
        return "no file";
    case Read::Whole:
        return "read whole";
    case Read::InPart:
        return "read in part";
    case Read::Trimmed:
        return "trimmed";
    case Read::Failed:
        return "failed";
    case Read::Refused:
        return "refused";
    case Read::StillReading:
        return "still reading";
    }
    return "?";
}

// The reading of the file held back until the test says how it ends, as a
// long file on a busy machine is; a reading asked to stop meanwhile (a
// Clear, the panel's end) brings nothing.
class HeldReading {
  public:
    Gui::TapeContainer::Reader Reader() const {
        return [state = state_](const QString&, const TapeFile::Limits&, std::stop_token stop) {
            std::unique_lock<std::mutex> lock(state->mutex);
            if (!state->ended.wait(lock, stop, [&] { return state->result.has_value(); }))
                return TapeStore::LoadResult{{}, TapeStore::LoadStatus::Stopped, 0, std::nullopt};
            return *state->result;
        };
    }
    void Ends(TapeStore::LoadResult result) const {
        const std::lock_guard<std::mutex> lock(state_->mutex);
        state_->result = std::move(result);
        state_->ended.notify_all();
    }

  private:
    struct State {
        std::mutex mutex;
        std::condition_variable_any ended;
        std::optional<TapeStore::LoadResult> result;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// The tape panel over a data folder of its own, whose file holds the rows
// f1 f2 f3 unless it has none. Rows are known by their keys, one word each.
class TapeRun : public EngineTest {
  protected:
    void Start(bool fileThere) {
        ASSERT_TRUE(dir.isValid());
        if (fileThere) {
            ASSERT_TRUE(Write(FilePath(), "f1\t1\nf2\t2\nf3\t3\n"));
        }
        panel = std::make_unique<Gui::TapeContainer>();
        panel->setDataFolder(dir.path());
        panel->setMessages(&messages);
        panel->setReader(reading.Reader());
        panel->Event_Open();
    }

    void Print(const std::string& row) { panel->PrintKey(row, ""); }

    // The reading ends as `how` says, unless it was given up.
    void ReadEnds(Read how) {
        if (how == Read::StillReading || !panel->Loading())
            return;
        const TapeFile::Rows whole{{"f1", "1"}, {"f2", "2"}, {"f3", "3"}};
        switch (how) {
        case Read::Whole:
            reading.Ends({whole, TapeStore::LoadStatus::Loaded, 0, TapeFile::SizeOf(whole)});
            break;
        case Read::InPart:
            reading.Ends({{{"f1", "1"}}, TapeStore::LoadStatus::Partial, 0, std::nullopt});
            break;
        case Read::Trimmed:
            reading.Ends(
                {{{"f1", "1"}, {"f2", "2"}}, TapeStore::LoadStatus::Trimmed, 1, TapeFile::SizeOf(whole)});
            break;
        case Read::Failed:
            reading.Ends({{}, TapeStore::LoadStatus::NoMemory, 0, std::nullopt});
            break;
        case Read::Refused:
            reading.Ends({{}, TapeStore::LoadStatus::TooLarge, 0, std::nullopt});
            break;
        case Read::Missing:
        case Read::StillReading:
            break;
        }
        ASSERT_TRUE(QTest::qWaitFor([this] { return !panel->Loading(); }));
    }

    void Clear() { QTest::mouseClick(panel->buClear(), Qt::LeftButton, {}, QPoint(25, 15)); }

    // Another program puts a file of its own in the file's place.
    void OtherWriter() {
        QFile::remove(FilePath());
        ASSERT_TRUE(Write(FilePath(), "o\t0\n"));
    }

    void Save() { panel->Event_Close(); }

    std::string File() const { return Words(FilePath()); }
    // The file the rows went to beside the tape file, if any.
    std::string Beside() const {
        const QStringList beside =
            QDir(dir.path()).entryList({QStringLiteral("PaperData *.txt")}, QDir::Files);
        if (beside.size() > 1)
            return "<" + std::to_string(beside.size()) + " files>";
        return beside.isEmpty() ? "<none>" : Words(dir.filePath(beside[0]));
    }

  private:
    QString FilePath() const { return dir.filePath(QStringLiteral("PaperData.txt")); }

    static bool Write(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // The keys of each row of the file at `path`, joined by blanks.
    static std::string Words(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return "<none>";
        QStringList words;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                words << QString::fromUtf8(line.left(line.indexOf('\t')));
        }
        return words.join(' ').toStdString();
    }

    QTemporaryDir dir;
    SilentMessages messages; // the notes are not what is tested here
    HeldReading reading;
    std::unique_ptr<Gui::TapeContainer> panel;
};

struct Case {
    Read read;
    bool printed; // p1 while the file is read, p2 after
    bool cleared; // after the reading ends, or during it when it never ends
    Quit quit;
    const char* file;
    const char* beside = "<none>";
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << Name(c.read) << (c.printed ? ", printed" : "") << (c.cleared ? ", cleared" : "")
        << (c.quit == Quit::SessionThenQuit     ? ", session save first"
            : c.quit == Quit::SessionDuringRead ? ", session save during the reading"
                                                : "");
}

class TapeFileStateTable : public TapeRun, public testing::WithParamInterface<Case> {};

TEST_P(TapeFileStateTable, WhatTheFileHoldsAfterTheRun) {
    const Case& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(c.read != Read::Missing));
    if (c.printed)
        Print("p1");
    if (c.quit == Quit::SessionDuringRead)
        Save();
    ASSERT_NO_FATAL_FAILURE(ReadEnds(c.read));
    if (c.cleared)
        Clear();
    if (c.printed)
        Print("p2");
    if (c.quit == Quit::SessionThenQuit) {
        Save();
        Print("s");
    }
    Save();
    EXPECT_EQ(File(), c.file);
    EXPECT_EQ(Beside(), c.beside);
}

constexpr Quit kOnce = Quit::Once;
constexpr Quit kSession = Quit::SessionThenQuit;
constexpr Quit kDuring = Quit::SessionDuringRead;

INSTANTIATE_TEST_SUITE_P(
    EveryWay, TapeFileStateTable,
    testing::Values(
        // No file: the tape is the file, made even when empty.
        Case{Read::Missing, false, false, kOnce, ""}, Case{Read::Missing, false, false, kSession, "s"},
        Case{Read::Missing, true, false, kOnce, "p1 p2"},
        Case{Read::Missing, true, false, kSession, "p1 p2 s"}, Case{Read::Missing, false, true, kOnce, ""},
        Case{Read::Missing, false, true, kSession, "s"}, Case{Read::Missing, true, true, kOnce, "p2"},
        Case{Read::Missing, true, true, kSession, "p2 s"},
        // Read whole: the tape replaces the file once it changed.
        Case{Read::Whole, false, false, kOnce, "f1 f2 f3"},
        Case{Read::Whole, false, false, kSession, "f1 f2 f3 s"},
        Case{Read::Whole, true, false, kOnce, "f1 f2 f3 p1 p2"},
        Case{Read::Whole, true, false, kSession, "f1 f2 f3 p1 p2 s"},
        Case{Read::Whole, false, true, kOnce, ""}, Case{Read::Whole, false, true, kSession, "s"},
        Case{Read::Whole, true, true, kOnce, "p2"}, Case{Read::Whole, true, true, kSession, "p2 s"},
        // Read in part: the file keeps its own rows, a Clear included, and
        // what was printed goes after them.
        Case{Read::InPart, false, false, kOnce, "f1 f2 f3"},
        Case{Read::InPart, false, false, kSession, "f1 f2 f3 s"},
        Case{Read::InPart, true, false, kOnce, "f1 f2 f3 p1 p2"},
        Case{Read::InPart, true, false, kSession, "f1 f2 f3 p1 p2 s"},
        Case{Read::InPart, false, true, kOnce, "f1 f2 f3"},
        Case{Read::InPart, false, true, kSession, "f1 f2 f3 s"},
        Case{Read::InPart, true, true, kOnce, "f1 f2 f3 p2"},
        Case{Read::InPart, true, true, kSession, "f1 f2 f3 p2 s"},
        // Failed with no row at all (out of memory): the same.
        Case{Read::Failed, false, false, kOnce, "f1 f2 f3"},
        Case{Read::Failed, false, false, kSession, "f1 f2 f3 s"},
        Case{Read::Failed, true, false, kOnce, "f1 f2 f3 p1 p2"},
        Case{Read::Failed, true, false, kSession, "f1 f2 f3 p1 p2 s"},
        Case{Read::Failed, false, true, kOnce, "f1 f2 f3"},
        Case{Read::Failed, false, true, kSession, "f1 f2 f3 s"},
        Case{Read::Failed, true, true, kOnce, "f1 f2 f3 p2"},
        Case{Read::Failed, true, true, kSession, "f1 f2 f3 p2 s"},
        // Trimmed (its last rows left out): never replaced by less than it
        // holds, a Clear included; what was printed goes after its rows.
        Case{Read::Trimmed, false, false, kOnce, "f1 f2 f3"},
        Case{Read::Trimmed, true, false, kOnce, "f1 f2 f3 p1 p2"},
        Case{Read::Trimmed, true, false, kSession, "f1 f2 f3 p1 p2 s"},
        Case{Read::Trimmed, false, true, kOnce, "f1 f2 f3"},
        Case{Read::Trimmed, true, true, kOnce, "f1 f2 f3 p2"},
        // Refused: never replaced, never added to; the tape goes beside it.
        Case{Read::Refused, false, false, kOnce, "f1 f2 f3"},
        Case{Read::Refused, false, false, kSession, "f1 f2 f3", "s"},
        Case{Read::Refused, true, false, kOnce, "f1 f2 f3", "p1 p2"},
        Case{Read::Refused, true, false, kSession, "f1 f2 f3", "p1 p2 s"},
        Case{Read::Refused, false, true, kOnce, "f1 f2 f3"},
        Case{Read::Refused, false, true, kSession, "f1 f2 f3", "s"},
        Case{Read::Refused, true, true, kOnce, "f1 f2 f3", "p2"},
        Case{Read::Refused, true, true, kSession, "f1 f2 f3", "p2 s"},
        // A session save while the file is read adds what was printed and
        // lets the reading go on: the file's rows still come in ahead of
        // them, so the tape is the file again and a later Clear empties it.
        Case{Read::Whole, false, false, kDuring, "f1 f2 f3"},
        Case{Read::Whole, true, false, kDuring, "f1 f2 f3 p1 p2"},
        Case{Read::Whole, true, true, kDuring, "p2"},
        Case{Read::InPart, true, false, kDuring, "f1 f2 f3 p1 p2"},
        Case{Read::InPart, true, true, kDuring, "f1 f2 f3 p1 p2"},
        Case{Read::StillReading, true, false, kDuring, "f1 f2 f3 p1 p2"},
        Case{Read::StillReading, true, true, kDuring, "p2"},
        // Quit while the file is still read: its rows are kept unread and
        // the printed ones go after them; a Clear meanwhile is written at
        // once and wins.
        Case{Read::StillReading, false, false, kOnce, "f1 f2 f3"},
        Case{Read::StillReading, false, false, kSession, "f1 f2 f3 s"},
        Case{Read::StillReading, true, false, kOnce, "f1 f2 f3 p1 p2"},
        Case{Read::StillReading, true, false, kSession, "f1 f2 f3 p1 p2 s"},
        Case{Read::StillReading, false, true, kOnce, ""},
        Case{Read::StillReading, false, true, kSession, "s"},
        Case{Read::StillReading, true, true, kOnce, "p2"},
        Case{Read::StillReading, true, true, kSession, "p2 s"}));

struct ChangedCase {
    Read read;
    bool printed; // p1 while the file is read, p2 at the end
    Quit quit;    // once, or a session save and s printed, after the change
    const char* beside;
};

void PrintTo(const ChangedCase& c, std::ostream* os) {
    *os << Name(c.read) << (c.printed ? ", printed" : "")
        << (c.quit == Quit::SessionThenQuit ? ", session save first" : "");
}

class TapeFileChangedTable : public TapeRun, public testing::WithParamInterface<ChangedCase> {};

// Another program replaces the file after the reading: its file is never
// written, and what the tape would have written goes beside it.
TEST_P(TapeFileChangedTable, TheOtherFileStaysAndTheRowsGoBesideIt) {
    const ChangedCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Start(c.read != Read::Missing));
    if (c.printed)
        Print("p1");
    ASSERT_NO_FATAL_FAILURE(ReadEnds(c.read));
    ASSERT_NO_FATAL_FAILURE(OtherWriter());
    if (c.quit == Quit::SessionThenQuit) {
        Save();
        Print("s");
    }
    if (c.printed)
        Print("p2");
    Save();
    EXPECT_EQ(File(), "o");
    EXPECT_EQ(Beside(), c.beside);
}

INSTANTIATE_TEST_SUITE_P(EveryWay, TapeFileChangedTable,
                         testing::Values(ChangedCase{Read::Whole, false, kOnce, "<none>"},
                                         ChangedCase{Read::Whole, true, kOnce, "f1 f2 f3 p1 p2"},
                                         ChangedCase{Read::Whole, true, kSession, "f1 f2 f3 p1 s p2"},
                                         ChangedCase{Read::InPart, true, kOnce, "p1 p2"},
                                         ChangedCase{Read::InPart, true, kSession, "p1 s p2"},
                                         ChangedCase{Read::Trimmed, true, kOnce, "p1 p2"},
                                         ChangedCase{Read::StillReading, false, kOnce, "<none>"},
                                         ChangedCase{Read::StillReading, true, kOnce, "p1 p2"},
                                         ChangedCase{Read::StillReading, true, kSession, "p1 s p2"},
                                         // A file made where there was none.
                                         ChangedCase{Read::Missing, false, kOnce, "<none>"},
                                         ChangedCase{Read::Missing, true, kOnce, "p1 p2"}));

} // namespace
