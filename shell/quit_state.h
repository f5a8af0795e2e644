// How a run ends: the states of the quit and, for each way a quit (or a save
// of the session) comes in each state, while files are being written or
// not, what is saved, how a failed save is told and whether the run ends.
// The settings, the machine state and the tape are saved once per quit,
// whichever way came first; a way that comes while the quit runs (a signal
// while its files are written or a box waits, the window system lost)
// changes only how the rest is told. Decided here without a widget;
// AppEvents carries the steps out (app_events_quit.cpp).
//
// From the quit's first step the machine stands still: no key, click, menu
// item, reader's action or timer reaches the calculator, a program running
// is stopped as a key stops it, and nothing modal opens until the saves
// have ended (an error of the calculator's found then opens after them).
// Each file's text is made at that step, so what is saved is what the
// window showed. The saves are steps on the event loop, each file's work
// on a thread of its own (saving_note.h), so a way can come in the middle of
// them: none starts a second save of the files being written. Each failed
// save is logged on the standard error as soon as it has failed, whatever
// ends the run after; while a person may be there it is shown in a box as
// well, once the saves have ended. A quit that comes during a session's save
// waits for it, then runs. Where no event loop will run again (the process
// ends through exit(), or the loop has ended) the saves run in place.
//
// Where each way comes in: File > Quit, ON set to quit and the window's
// close through AppEvents::RequestQuit, Ctrl+Q in every window through
// QuitKey; SIGTERM, SIGHUP and SIGINT through QuitSignals, whose watchdog
// ends a save that is stuck; the session manager, and a main window
// destroyed by another program, through AppEvents itself; the event loop's
// end as it ends, and exit() while it runs through app_run.cpp's exit
// handler. The run's end (AppEvents::runEnds) ends the event loop in
// app_run.cpp, which then ends at once (EndAtOnce) where a thread still busy
// would hold the process: a speech thread, or a save the person stopped
// waiting for.
#pragma once

namespace QuitState {

enum class State {
    Running,    // no quit has come
    Attended,   // a quit with a person there: a failed save is shown in a box too
    Unattended, // a quit no one may be watching: a failed save is only logged
    Saved,      // the quit's files are written and every failure told
};

enum class Way {
    PersonQuits,  // File > Quit, Ctrl+Q, the window's close button, ON set to quit
    OutsideQuits, // SIGTERM, SIGHUP, SIGINT, the session manager's quit
    LoopEnds,     // the event loop has ended without a quit of the program's own
    ProcessExits, // exit() while the event loop runs (the window system's connection broke)
    SessionSave,  // the session manager asks for the data; the session may go on
    AllTold,      // the quit's last failed save has been told
};

enum class Saves {
    Nothing,
    // "Settings.txt", "Memory.txt", then the tape; each failure is logged,
    // and shown in a box as the state says at the time it is told
    // (ShowsBoxes). A save under way when this is decided (the process
    // ends, or the loop has ended, while its work runs) is waited for
    // first: it is never cut, and two saves never write at once.
    QuitFiles,
    // The same three files; the tape prints on where it printed, and each
    // failure is logged, never shown: the log-out would wait for the box.
    SessionFiles,
};

struct Step {
    State next = State::Running;
    Saves saves = Saves::Nothing;
    // The run ends (every event loop: an open box's too) and the main window
    // may close; with a quit's saves, once they have ended and been told.
    bool endsLoop = false;
    // No window or menu is touched from here on: the window system may be
    // gone, and what the toolkit keeps beside it may be torn down.
    bool leavesWindows = false;
    // The way is taken again once the files being written are done: a quit
    // during a session's save.
    bool waits = false;
    // The saving note's offer to stop waiting comes forward: the person asks
    // again while the quit's saves run.
    bool offers = false;
};

// The step for `way` in `state`; `writing` while the files are being
// written (a quit's or a session's saves are under way). The state is left
// as `next` before anything is saved, so a way that comes during the saves
// finds the quit under way.
Step Decide(State state, Way way, bool writing);

// Whether the quit's failed saves are shown in boxes in this state: read
// again before each one, since a quit from outside can come while a box
// waits.
constexpr bool ShowsBoxes(State state) {
    return state == State::Attended;
}

} // namespace QuitState
