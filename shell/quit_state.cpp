#include "quit_state.h"

namespace QuitState {

namespace {

// While files are being written, a way that would write them again or end
// the loop under the save's feet waits for them, or is already taken care
// of by the save under way.
Step WhileWriting(State state, Way way) {
    const bool running = state == State::Running;
    switch (way) {
    case Way::PersonQuits:
    case Way::LoopEnds:
        // A session's save: the quit runs once it is done. A quit's save:
        // that quit ends the loop once its failures are told, and its boxes
        // must not be ended before they show.
        return {.next = state, .waits = running};
    case Way::OutsideQuits:
        // From here on the quit's failures are only logged; the loop a box
        // of it may be waiting in (a session's save came during the box)
        // ends once the save is done.
        if (running)
            return {.next = state, .waits = true};
        return {.next = state == State::Attended ? State::Unattended : state, .endsLoop = true};
    case Way::ProcessExits:
        // The save below never comes back: the one under way is waited
        // for, and the files are saved again, as no window is touched.
        return {.next = State::Unattended, .saves = Saves::QuitFiles, .leavesWindows = true};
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
        // A quit under way is not saved again; ending the loop again ends
        // the open box's loop.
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
        // quit that ends it saves again. Asked for during a quit, the files
        // are written as they stand and the quit goes on as it was.
        return {.next = state, .saves = Saves::SessionFiles};
    case Way::AllTold:
        return {.next = running ? State::Running : State::Saved};
    }
    return {.next = state};
}

} // namespace QuitState
