// Every way a quit or a session save can come, in every state of the quit:
// what is saved, whether a failed save is shown in a box or logged, and
// whether the event loop ends.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "shell/quit_state.h"

namespace {

using enum QuitState::State;
using enum QuitState::Way;
using enum QuitState::Saves;

// What a step does besides saving.
constexpr unsigned kBoxes = 1;         // the quit's failed saves, from here on, are shown in boxes
constexpr unsigned kLogsUntold = 2;    // those not told yet are logged now
constexpr unsigned kEndsLoop = 4;      // the event loop ends
constexpr unsigned kLeavesWindows = 8; // no window or menu is touched any more

struct Row {
    const char* rule;
    QuitState::State state;
    QuitState::Way way;
    QuitState::State next;
    QuitState::Saves saves;
    unsigned does;
};

const Row kRows[] = {
    // No quit yet: the first way in saves the three files.
    {"Ctrl+Q saves, shows failures in boxes, then ends the loop", Running, PersonQuits, Attended, QuitFiles,
     kBoxes | kEndsLoop},
    {"a signal saves and logs failures, then ends the loop", Running, OutsideQuits, Unattended, QuitFiles,
     kEndsLoop},
    {"a loop ended elsewhere saves first, failures in boxes", Running, LoopEnds, Attended, QuitFiles, kBoxes},
    {"the window system lost saves, logs, touches no window", Running, ProcessExits, Unattended, QuitFiles,
     kLeavesWindows},
    {"a session save writes the files and the run goes on", Running, SessionSave, Running, SessionFiles, 0},
    {"nothing to tell before a quit", Running, AllTold, Running, Nothing, 0},

    // A quit's box waits.
    {"Ctrl+Q during a box ends its loop, no second save", Attended, PersonQuits, Attended, Nothing,
     kBoxes | kEndsLoop},
    {"a signal during a box ends it and logs the rest", Attended, OutsideQuits, Unattended, Nothing,
     kEndsLoop},
    {"the loop's end during a box saves nothing again", Attended, LoopEnds, Attended, Nothing, kBoxes},
    {"the window system lost during a box logs what is untold", Attended, ProcessExits, Saved, Nothing,
     kLogsUntold},
    {"a session save during a box writes the files again", Attended, SessionSave, Attended, SessionFiles,
     kBoxes},
    {"the last box closed: saved", Attended, AllTold, Saved, Nothing, 0},

    // A quit no one may be watching is under way.
    {"Ctrl+Q during an unattended quit only ends the loop", Unattended, PersonQuits, Unattended, Nothing,
     kEndsLoop},
    {"a further signal is the same quit", Unattended, OutsideQuits, Unattended, Nothing, kEndsLoop},
    {"the loop's end during an unattended quit saves nothing", Unattended, LoopEnds, Unattended, Nothing, 0},
    {"the window system lost during an unattended quit logs the rest", Unattended, ProcessExits, Saved,
     Nothing, kLogsUntold},
    {"a session save during an unattended quit writes the files", Unattended, SessionSave, Unattended,
     SessionFiles, 0},
    {"the last failure logged: saved", Unattended, AllTold, Saved, Nothing, 0},

    // The quit has saved and told everything.
    {"Ctrl+Q after the save only ends the loop", Saved, PersonQuits, Saved, Nothing, kEndsLoop},
    {"a signal after the save only ends the loop", Saved, OutsideQuits, Saved, Nothing, kEndsLoop},
    {"the loop's end after the save saves nothing", Saved, LoopEnds, Saved, Nothing, 0},
    {"exit() after the save writes and logs nothing", Saved, ProcessExits, Saved, Nothing, 0},
    {"a session save after the quit's save writes the files", Saved, SessionSave, Saved, SessionFiles, 0},
    {"told twice is still saved", Saved, AllTold, Saved, Nothing, 0},
};

} // namespace

TEST(QuitState, EachWayInEachStateSavesAndTellsAsItShould) {
    std::set<std::pair<QuitState::State, QuitState::Way>> seen;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.rule);
        EXPECT_TRUE(seen.emplace(row.state, row.way).second) << "one row per state and way";
        const QuitState::Step step = QuitState::Decide(row.state, row.way);
        EXPECT_EQ(step.next, row.next);
        EXPECT_EQ(step.saves, row.saves);
        EXPECT_EQ(QuitState::ShowsBoxes(step.next), (row.does & kBoxes) != 0);
        EXPECT_EQ(step.logsUntold, (row.does & kLogsUntold) != 0);
        EXPECT_EQ(step.endsLoop, (row.does & kEndsLoop) != 0);
        EXPECT_EQ(step.leavesWindows, (row.does & kLeavesWindows) != 0);
    }
    EXPECT_EQ(seen.size(), 4u * 6u) << "every state and way has its row";
}
