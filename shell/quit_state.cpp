#include "quit_state.h"

namespace QuitState {

Step Decide(State state, Way way) {
    const bool running = state == State::Running;
    switch (way) {
    case Way::PersonQuits:
        // A quit under way is not saved again; ending the loop again ends
        // the open box's loop, and the quit goes on telling in boxes.
        return {.next = running ? State::Attended : state,
                .saves = running ? Saves::QuitFiles : Saves::Nothing,
                .endsLoop = true};
    case Way::OutsideQuits:
        // While a quit's box waits, the box goes with the loop and the rest
        // is logged: no one may be there to close the next one.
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
        return {.next = State::Saved, .logsUntold = state != State::Saved};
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
