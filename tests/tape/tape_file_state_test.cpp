// What the tape file holds after the run, from how its reading ended, what
// was printed and cleared, and how the run ended. A small stand-in keeps
// the file and the tape as rows of one word each and does what the panel
// does: the file's rows come in ahead of those printed meanwhile, a Clear
// while the file is read is written at once, and rows the file may not take
// go to a file beside it, which the rest of the run writes to.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tape/tape_file_state.h"

namespace {

using TapeFile::FileState;
using Words = std::vector<std::string>;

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

class TapeRun {
  public:
    explicit TapeRun(bool fileThere)
        : file_(fileThere ? std::optional<Words>(Words{"f1", "f2", "f3"}) : std::nullopt) {
        state_.Opened(fileThere);
    }

    void Print(const std::string& row) {
        tape_.push_back(row);
        state_.Printed();
    }

    void ReadEnds(Read how) {
        Words head;
        FileState::ReadEnd end = FileState::ReadEnd::Whole;
        switch (how) {
        case Read::Missing:
            end = FileState::ReadEnd::Missing;
            break;
        case Read::Whole:
            head = *file_;
            break;
        case Read::InPart:
            head = {"f1"};
            end = FileState::ReadEnd::InPart;
            break;
        case Read::Trimmed:
            head = {"f1", "f2"};
            end = FileState::ReadEnd::Trimmed;
            break;
        case Read::Failed:
            end = FileState::ReadEnd::InPart;
            break;
        case Read::Refused:
            end = FileState::ReadEnd::Refused;
            break;
        case Read::StillReading:
            return;
        }
        if (!state_.reading())
            return; // given up: its rows never come in
        head.insert(head.end(), tape_.begin(), tape_.end());
        tape_ = head;
        state_.ReadEnded(end);
    }

    void Clear() {
        const bool reading = state_.reading();
        const bool hadRows = !tape_.empty();
        tape_.clear();
        state_.Cleared(hadRows);
        if (reading)
            Save();
    }

    // Another program puts a file of its own in the file's place.
    void OtherWriter() {
        file_ = Words{"o"};
        changed_ = true;
    }

    void Save() {
        const FileState::Decision d = state_.AtSave(changed_ && !beside_);
        const auto last = [this](std::size_t rows) {
            return Words(tape_.end() - static_cast<std::ptrdiff_t>(rows), tape_.end());
        };
        std::optional<Words>& target = beside_ ? beside_ : file_;
        switch (d.write) {
        case FileState::Write::Keep:
            break;
        case FileState::Write::Replace:
            target = tape_;
            break;
        case FileState::Write::Append:
            if (!target)
                target = Words{};
            for (const std::string& row : last(d.rows))
                target->push_back(row);
            break;
        case FileState::Write::Beside: {
            const Words rows = d.whole ? tape_ : last(d.rows);
            if (rows.empty()) { // nothing to keep: no file is made
                state_.Saved({});
                return;
            }
            beside_ = rows;
            break;
        }
        }
        state_.Saved(d);
    }

    static std::string Text(const std::optional<Words>& file) {
        if (!file)
            return "<none>";
        std::ostringstream out;
        for (std::size_t i = 0; i < file->size(); ++i)
            out << (i > 0 ? " " : "") << (*file)[i];
        return out.str();
    }
    std::string File() const { return Text(file_); }
    std::string Beside() const { return Text(beside_); }

  private:
    FileState state_;
    std::optional<Words> file_;
    std::optional<Words> beside_;
    bool changed_ = false;
    Words tape_;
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

class TapeFileStateTable : public testing::TestWithParam<Case> {};

TEST_P(TapeFileStateTable, WhatTheFileHoldsAfterTheRun) {
    const Case& c = GetParam();
    TapeRun run(c.read != Read::Missing);
    if (c.printed)
        run.Print("p1");
    if (c.quit == Quit::SessionDuringRead)
        run.Save();
    run.ReadEnds(c.read);
    if (c.cleared)
        run.Clear();
    if (c.printed)
        run.Print("p2");
    if (c.quit == Quit::SessionThenQuit) {
        run.Save();
        run.Print("s");
    }
    run.Save();
    EXPECT_EQ(run.File(), c.file);
    EXPECT_EQ(run.Beside(), c.beside);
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

class TapeFileChangedTable : public testing::TestWithParam<ChangedCase> {};

// Another program replaces the file after the reading: its file is never
// written, and what the tape would have written goes beside it.
TEST_P(TapeFileChangedTable, TheOtherFileStaysAndTheRowsGoBesideIt) {
    const ChangedCase& c = GetParam();
    TapeRun run(c.read != Read::Missing);
    if (c.printed)
        run.Print("p1");
    run.ReadEnds(c.read);
    run.OtherWriter();
    if (c.quit == Quit::SessionThenQuit) {
        run.Save();
        run.Print("s");
    }
    if (c.printed)
        run.Print("p2");
    run.Save();
    EXPECT_EQ(run.File(), "o");
    EXPECT_EQ(run.Beside(), c.beside);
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
