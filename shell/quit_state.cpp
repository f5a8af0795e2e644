#include "quit_state.h"

namespace QuitState {

namespace {

// While files are being written, a way that would write them again or end
// the run under the saves' feet waits for them, or is already taken care
// of by the saves under way, which end the run once told.
Step WhileWriting(State state, Way way) {
    const bool running = state == State::Running;
    switch (way) {
    case Way::PersonQuits:
        // A session's save: the quit runs once it is done. A quit's: the
        // person asks again, and may stop waiting.
        return {.next = state, .waits = running, .offers = !running};
    case Way::OutsideQuits:
        // From here on the quit's failures are only logged.
        if (running)
            return {.next = state, .waits = true};
        return {.next = state == State::Attended ? State::Unattended : state};
    case Way::LoopEnds:
    case Way::ProcessExits:
        // No event loop will end the saves under way: the work that runs is
        // waited for, and the files are saved here.
        return {.next = way == Way::ProcessExits || state == State::Unattended ? State::Unattended
                                                                               : State::Attended,
                .saves = Saves::QuitFiles,
                .leavesWindows = way == Way::ProcessExits};
    case Way::SessionSave:
        // The files are being written as it asks.
        return {.next = state};
    case Way::AllTold:
        return {.next = running ? State::Running : State::Saved};
    }
    return {.next = state};
}

} // namespace

Step Decide(State state, Way way, bool writing) {
    if (writing)
        return WhileWriting(state, way);
    const bool running = state == State::Running;
    switch (way) {
    case Way::PersonQuits:
        // A quit under way is not saved again; ending the run again ends the
        // open box's loop.
        return {.next = running ? State::Attended : state,
                .saves = running ? Saves::QuitFiles : Saves::Nothing,
                .endsLoop = true};
    case Way::OutsideQuits:
        // While a quit's box waits, the box goes with the loop and the rest
        // is only logged: no one may be there to close the next one.
        return {.next = running || state == State::Attended ? State::Unattended : state,
                .saves = running ? Saves::QuitFiles : Saves::Nothing,
                .endsLoop = true};
    case Way::LoopEnds:
        // Whoever ends the event loop, the state is saved first.
        return {.next = running ? State::Attended : state,
                .saves = running ? Saves::QuitFiles : Saves::Nothing};
    case Way::ProcessExits:
        if (running) {
            return {.next = State::Unattended, .saves = Saves::QuitFiles, .leavesWindows = true};
        }
        // Every failure was logged as it failed, the one in an open box
        // among them.
        return {.next = State::Saved};
    case Way::SessionSave:
        // The session may yet go on (a log-out can be cancelled), and the
        // quit that ends it saves again. Asked during a quit, nothing: the
        // machine has stood still since the quit's first step, whose saves
        // write the files as they stand.
        return {.next = state, .saves = running ? Saves::SessionFiles : Saves::Nothing};
    case Way::AllTold:
        return {.next = running ? State::Running : State::Saved};
    }
    return {.next = state};
}

} // namespace QuitState
