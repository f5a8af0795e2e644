// Every way a quit or a session save can come, in every state of the quit:
// what is saved, whether a failed save is shown in a box or logged, and
// whether the event loop ends.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "shell/quit_state.h"

using QuitState::Saves;
using QuitState::State;
using QuitState::Step;
using QuitState::Way;

namespace {

struct Row {
    const char* rule;
    State state;
    Way way;
    Step step;
    bool boxes; // the quit's failed saves, from here on, are shown in boxes
};

constexpr State kRunning = State::Running;
constexpr State kAttended = State::Attended;
constexpr State kUnattended = State::Unattended;
constexpr State kSaved = State::Saved;

const Row kRows[] = {
    // No quit yet: the first way in saves the three files.
    {"Ctrl+Q saves, shows failures in boxes, then ends the loop",
     kRunning,
     Way::PersonQuits,
     {.next = kAttended, .saves = Saves::QuitFiles, .endsLoop = true},
     true},
    {"a signal saves and logs failures, then ends the loop",
     kRunning,
     Way::OutsideQuits,
     {.next = kUnattended, .saves = Saves::QuitFiles, .endsLoop = true},
     false},
    {"a loop ended elsewhere saves first, failures in boxes",
     kRunning,
     Way::LoopEnds,
     {.next = kAttended, .saves = Saves::QuitFiles},
     true},
    {"the window system lost saves, logs, touches no window",
     kRunning,
     Way::ProcessExits,
     {.next = kUnattended, .saves = Saves::QuitFiles, .leavesWindows = true},
     false},
    {"a session save writes the files and the run goes on",
     kRunning,
     Way::SessionSave,
     {.next = kRunning, .saves = Saves::SessionFiles},
     false},
    {"nothing to tell before a quit", kRunning, Way::AllTold, {.next = kRunning}, false},

    // A quit's box waits.
    {"Ctrl+Q during a box ends its loop, no second save",
     kAttended,
     Way::PersonQuits,
     {.next = kAttended, .endsLoop = true},
     true},
    {"a signal during a box ends it and logs the rest",
     kAttended,
     Way::OutsideQuits,
     {.next = kUnattended, .endsLoop = true},
     false},
    {"the loop's end during a box saves nothing again", kAttended, Way::LoopEnds, {.next = kAttended}, true},
    {"the window system lost during a box logs what is untold",
     kAttended,
     Way::ProcessExits,
     {.next = kSaved, .logsUntold = true},
     false},
    {"a session save during a box writes the files again",
     kAttended,
     Way::SessionSave,
     {.next = kAttended, .saves = Saves::SessionFiles},
     true},
    {"the last box closed: saved", kAttended, Way::AllTold, {.next = kSaved}, false},

    // A quit no one may be watching is under way.
    {"Ctrl+Q during an unattended quit only ends the loop",
     kUnattended,
     Way::PersonQuits,
     {.next = kUnattended, .endsLoop = true},
     false},
    {"a further signal is the same quit",
     kUnattended,
     Way::OutsideQuits,
     {.next = kUnattended, .endsLoop = true},
     false},
    {"the loop's end during an unattended quit saves nothing",
     kUnattended,
     Way::LoopEnds,
     {.next = kUnattended},
     false},
    {"the window system lost during an unattended quit logs the rest",
     kUnattended,
     Way::ProcessExits,
     {.next = kSaved, .logsUntold = true},
     false},
    {"a session save during an unattended quit writes the files",
     kUnattended,
     Way::SessionSave,
     {.next = kUnattended, .saves = Saves::SessionFiles},
     false},
    {"the last failure logged: saved", kUnattended, Way::AllTold, {.next = kSaved}, false},

    // The quit has saved and told everything.
    {"Ctrl+Q after the save only ends the loop",
     kSaved,
     Way::PersonQuits,
     {.next = kSaved, .endsLoop = true},
     false},
    {"a signal after the save only ends the loop",
     kSaved,
     Way::OutsideQuits,
     {.next = kSaved, .endsLoop = true},
     false},
    {"the loop's end after the save saves nothing", kSaved, Way::LoopEnds, {.next = kSaved}, false},
    {"exit() after the save writes and logs nothing", kSaved, Way::ProcessExits, {.next = kSaved}, false},
    {"a session save after the quit's save writes the files",
     kSaved,
     Way::SessionSave,
     {.next = kSaved, .saves = Saves::SessionFiles},
     false},
    {"told twice is still saved", kSaved, Way::AllTold, {.next = kSaved}, false},
};

} // namespace

TEST(QuitState, EachWayInEachStateSavesAndTellsAsItShould) {
    std::set<std::pair<State, Way>> seen;
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.rule);
        EXPECT_TRUE(seen.emplace(row.state, row.way).second) << "one row per state and way";
        const Step step = QuitState::Decide(row.state, row.way);
        EXPECT_EQ(step.next, row.step.next);
        EXPECT_EQ(step.saves, row.step.saves);
        EXPECT_EQ(step.logsUntold, row.step.logsUntold);
        EXPECT_EQ(step.endsLoop, row.step.endsLoop);
        EXPECT_EQ(step.leavesWindows, row.step.leavesWindows);
        EXPECT_EQ(QuitState::ShowsBoxes(step.next), row.boxes);
    }
    EXPECT_EQ(seen.size(), 4u * 6u) << "every state and way has its row";
}
