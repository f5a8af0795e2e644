// Every way a quit or a session save can come, in every state of the quit,
// while files are being written and not: what is saved, whether a failed
// save is shown in a box too, whether the event loop ends, and whether the
// way waits for the files being written.
#include <gtest/gtest.h>

#include <set>
#include <tuple>
#include <utility>

#include "shell/quit_state.h"

namespace {

using enum QuitState::State;
using enum QuitState::Way;
using enum QuitState::Saves;

// What a step does besides saving.
constexpr unsigned kBoxes = 1;         // the quit's failed saves, from here on, are shown in boxes too
constexpr unsigned kEndsLoop = 2;      // the event loop ends
constexpr unsigned kLeavesWindows = 4; // no window or menu is touched any more
constexpr unsigned kWaits = 8;         // the way is taken again once the files are written

// Whether files are being written when the way comes.
constexpr bool kIdle = false;
constexpr bool kWriting = true;

struct Row {
    const char* rule;
    bool writing;
    QuitState::State state;
    QuitState::Way way;
    QuitState::State next;
    QuitState::Saves saves;
    unsigned does;
};

const Row kRows[] = {
    // No quit yet: the first way in saves the three files.
    {"Ctrl+Q saves, shows failures in boxes, then ends the loop", kIdle, Running, PersonQuits, Attended,
     QuitFiles, kBoxes | kEndsLoop},
    {"a signal saves and logs failures, then ends the loop", kIdle, Running, OutsideQuits, Unattended,
     QuitFiles, kEndsLoop},
    {"a loop ended elsewhere saves first, failures in boxes", kIdle, Running, LoopEnds, Attended, QuitFiles,
     kBoxes},
    {"the window system lost saves, logs, touches no window", kIdle, Running, ProcessExits, Unattended,
     QuitFiles, kLeavesWindows},
    {"a session save writes the files and the run goes on", kIdle, Running, SessionSave, Running,
     SessionFiles, 0},
    {"nothing to tell before a quit", kIdle, Running, AllTold, Running, Nothing, 0},

    // A quit's box waits.
    {"Ctrl+Q during a box ends its loop, no second save", kIdle, Attended, PersonQuits, Attended, Nothing,
     kBoxes | kEndsLoop},
    {"a signal during a box ends it and logs the rest", kIdle, Attended, OutsideQuits, Unattended, Nothing,
     kEndsLoop},
    {"the loop's end during a box saves nothing again", kIdle, Attended, LoopEnds, Attended, Nothing, kBoxes},
    {"the window system lost during a box: every failure was logged", kIdle, Attended, ProcessExits, Saved,
     Nothing, 0},
    {"a session save during a box writes the files again", kIdle, Attended, SessionSave, Attended,
     SessionFiles, kBoxes},
    {"the last box closed: saved", kIdle, Attended, AllTold, Saved, Nothing, 0},

    // A quit no one may be watching is under way.
    {"Ctrl+Q during an unattended quit only ends the loop", kIdle, Unattended, PersonQuits, Unattended,
     Nothing, kEndsLoop},
    {"a further signal is the same quit", kIdle, Unattended, OutsideQuits, Unattended, Nothing, kEndsLoop},
    {"the loop's end during an unattended quit saves nothing", kIdle, Unattended, LoopEnds, Unattended,
     Nothing, 0},
    {"the window system lost during an unattended quit saves nothing", kIdle, Unattended, ProcessExits, Saved,
     Nothing, 0},
    {"a session save during an unattended quit writes the files", kIdle, Unattended, SessionSave, Unattended,
     SessionFiles, 0},
    {"the last failure logged: saved", kIdle, Unattended, AllTold, Saved, Nothing, 0},

    // The quit has saved and told everything.
    {"Ctrl+Q after the save only ends the loop", kIdle, Saved, PersonQuits, Saved, Nothing, kEndsLoop},
    {"a signal after the save only ends the loop", kIdle, Saved, OutsideQuits, Saved, Nothing, kEndsLoop},
    {"the loop's end after the save saves nothing", kIdle, Saved, LoopEnds, Saved, Nothing, 0},
    {"exit() after the save writes nothing", kIdle, Saved, ProcessExits, Saved, Nothing, 0},
    {"a session save after the quit's save writes the files", kIdle, Saved, SessionSave, Saved, SessionFiles,
     0},
    {"told twice is still saved", kIdle, Saved, AllTold, Saved, Nothing, 0},

    // A session's save is writing the files, the event loop running: a quit
    // waits for it, and nothing writes the files a second time meanwhile.
    {"Ctrl+Q or the close button during a session save waits for it", kWriting, Running, PersonQuits, Running,
     Nothing, kWaits},
    {"a signal during a session save waits for it", kWriting, Running, OutsideQuits, Running, Nothing,
     kWaits},
    {"the loop's end during a session save waits for it", kWriting, Running, LoopEnds, Running, Nothing,
     kWaits},
    {"exit() during a session save waits for it, then saves", kWriting, Running, ProcessExits, Unattended,
     QuitFiles, kLeavesWindows},
    {"a second session save while one writes", kWriting, Running, SessionSave, Running, Nothing, 0},
    {"nothing to tell while a session save writes", kWriting, Running, AllTold, Running, Nothing, 0},

    // A person's quit is writing its files (or a session's save writes
    // them while its box waits).
    {"a second Ctrl+Q or the close button while the quit writes", kWriting, Attended, PersonQuits, Attended,
     Nothing, kBoxes},
    {"a signal while the quit writes: its failures only logged", kWriting, Attended, OutsideQuits, Unattended,
     Nothing, kEndsLoop},
    {"the loop's end while the quit writes", kWriting, Attended, LoopEnds, Attended, Nothing, kBoxes},
    {"exit() while the quit writes waits for it, then saves", kWriting, Attended, ProcessExits, Unattended,
     QuitFiles, kLeavesWindows},
    {"the session manager's save while the quit writes", kWriting, Attended, SessionSave, Attended, Nothing,
     kBoxes},
    {"all told while a session save writes in a box: saved", kWriting, Attended, AllTold, Saved, Nothing, 0},

    // A quit no one may be watching is writing its files.
    {"Ctrl+Q while an unattended quit writes", kWriting, Unattended, PersonQuits, Unattended, Nothing, 0},
    {"a further signal while an unattended quit writes", kWriting, Unattended, OutsideQuits, Unattended,
     Nothing, kEndsLoop},
    {"the loop's end while an unattended quit writes", kWriting, Unattended, LoopEnds, Unattended, Nothing,
     0},
    {"exit() while an unattended quit writes waits for it, then saves", kWriting, Unattended, ProcessExits,
     Unattended, QuitFiles, kLeavesWindows},
    {"the session manager's save while an unattended quit writes", kWriting, Unattended, SessionSave,
     Unattended, Nothing, 0},
    {"all told while an unattended quit's session save writes", kWriting, Unattended, AllTold, Saved, Nothing,
     0},

    // A session's save after the quit had saved everything.
    {"Ctrl+Q while a session save writes after the quit", kWriting, Saved, PersonQuits, Saved, Nothing, 0},
    {"a signal while a session save writes after the quit", kWriting, Saved, OutsideQuits, Saved, Nothing,
     kEndsLoop},
    {"the loop's end while a session save writes after the quit", kWriting, Saved, LoopEnds, Saved, Nothing,
     0},
    {"exit() while a session save writes after the quit saves again", kWriting, Saved, ProcessExits,
     Unattended, QuitFiles, kLeavesWindows},
    {"a second session save while one writes after the quit", kWriting, Saved, SessionSave, Saved, Nothing,
     0},
    {"told twice while writing is still saved", kWriting, Saved, AllTold, Saved, Nothing, 0},
};

} // namespace

TEST(QuitState, EachWayInEachStateSavesAndTellsAsItShould) {
    std::set<std::tuple<bool, QuitState::State, QuitState::Way>> seen;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.rule);
        EXPECT_TRUE(seen.emplace(row.writing, row.state, row.way).second) << "one row per state and way";
        const QuitState::Step step = QuitState::Decide(row.state, row.way, row.writing);
        EXPECT_EQ(step.next, row.next);
        EXPECT_EQ(step.saves, row.saves);
        EXPECT_EQ(QuitState::ShowsBoxes(step.next), (row.does & kBoxes) != 0);
        EXPECT_EQ(step.endsLoop, (row.does & kEndsLoop) != 0);
        EXPECT_EQ(step.leavesWindows, (row.does & kLeavesWindows) != 0);
        EXPECT_EQ(step.waits, (row.does & kWaits) != 0);
    }
    EXPECT_EQ(seen.size(), 2u * 4u * 6u) << "every state and way has its row, while writing and not";
}
