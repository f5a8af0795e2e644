// What the tape file holds after the run, from how its reading ended, what
// was printed and cleared, and how the run ended. A small stand-in keeps
// the file and the tape as rows of one word each and does what the panel
// does: the file's rows come in ahead of those printed meanwhile, and a
// Clear while the file is read is written at once.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tape/tape_file_state.h"

namespace {

using TapeFile::FileState;
using Words = std::vector<std::string>;

enum class Read { Missing, Whole, InPart, Failed, Refused, StillReading };
enum class Quit { Once, SessionThenQuit };

const char* Name(Read r) {
    switch (r) {
    case Read::Missing:
        return "no file";
    case Read::Whole:
        return "read whole";
    case Read::InPart:
        return "read in part";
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

    // False for a save that was refused.
    bool Save() {
        const FileState::Decision d = state_.AtSave();
        switch (d.write) {
        case FileState::Write::Keep:
            break;
        case FileState::Write::Refuse:
            return false;
        case FileState::Write::Replace:
            file_ = tape_;
            break;
        case FileState::Write::Append:
            if (!file_)
                file_ = Words{};
            file_->insert(file_->end(), tape_.end() - static_cast<std::ptrdiff_t>(d.rows), tape_.end());
            break;
        }
        state_.Saved();
        return true;
    }

    std::string File() const {
        if (!file_)
            return "<none>";
        std::ostringstream out;
        for (std::size_t i = 0; i < file_->size(); ++i)
            out << (i > 0 ? " " : "") << (*file_)[i];
        return out.str();
    }

  private:
    FileState state_;
    std::optional<Words> file_;
    Words tape_;
};

struct Case {
    Read read;
    bool printed; // p1 while the file is read, p2 after
    bool cleared; // after the reading ends, or during it when it never ends
    Quit quit;    // once, or a session save, s printed, then the quit
    const char* file;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << Name(c.read) << (c.printed ? ", printed" : "") << (c.cleared ? ", cleared" : "")
        << (c.quit == Quit::SessionThenQuit ? ", session save first" : "");
}

class TapeFileStateTable : public testing::TestWithParam<Case> {};

TEST_P(TapeFileStateTable, WhatTheFileHoldsAfterTheRun) {
    const Case& c = GetParam();
    TapeRun run(c.read != Read::Missing);
    if (c.printed)
        run.Print("p1");
    run.ReadEnds(c.read);
    if (c.cleared)
        run.Clear();
    if (c.printed)
        run.Print("p2");
    if (c.quit == Quit::SessionThenQuit) {
        run.Save();
        run.Print("s");
    }
    const bool saved = run.Save();
    EXPECT_EQ(run.File(), c.file);
    // Only a file that is not a tape turns a changed tape down.
    EXPECT_EQ(saved, !(c.read == Read::Refused && (c.printed || c.quit == Quit::SessionThenQuit)));
}

constexpr Quit kOnce = Quit::Once;
constexpr Quit kSession = Quit::SessionThenQuit;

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
        // Refused: never replaced, never added to.
        Case{Read::Refused, false, false, kOnce, "f1 f2 f3"},
        Case{Read::Refused, false, false, kSession, "f1 f2 f3"},
        Case{Read::Refused, true, false, kOnce, "f1 f2 f3"},
        Case{Read::Refused, true, false, kSession, "f1 f2 f3"},
        Case{Read::Refused, false, true, kOnce, "f1 f2 f3"},
        Case{Read::Refused, false, true, kSession, "f1 f2 f3"},
        Case{Read::Refused, true, true, kOnce, "f1 f2 f3"},
        Case{Read::Refused, true, true, kSession, "f1 f2 f3"},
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

} // namespace
