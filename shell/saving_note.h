// What the window does while the quit's saves wait on the disk. Each save's
// work on its file runs as a background job (Runner), and this thread waits
// for it with the window's event loop going on: the window answers the
// window system (pings, redraws, a close), a later start of the program
// (SingleCopy) and signals as they come. Keys, clicks and every other input
// are shut out from the first wait until the note goes, dropped as a modal
// note drops them, never kept for later; only the release of a key or
// button pressed before comes through, so nothing stays held down. Once a
// save has taken longer than a moment, a note over the window says what is
// being saved, until the saves end; saves that each end within the moment
// show nothing.
//
// What the event loop runs meanwhile must leave alone what a save's work
// reads: each save makes its text before its work starts, and the tape
// stands still while its file is written (Gui::TapeContainer::Event_Close).
// What may not run at all while files are written (a second quit, a session
// manager's save) is QuitState's to decide.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>

#include "quit_signals.h"
#include "toolkit/background_job.h"
#include "toolkit/save_progress.h"

class QLabel;
class QWidget;

namespace Shell {

class SavingNote final {
  public:
    static constexpr std::chrono::milliseconds kMoment{500};

    // The note goes over `window`. With no window (the quit may touch none)
    // every run happens in place, as with no note.
    explicit SavingNote(QWidget* window, std::chrono::milliseconds moment = kMoment);
    ~SavingNote();
    SavingNote(const SavingNote&) = delete;
    SavingNote& operator=(const SavingNote&) = delete;

    // The save under way from now on.
    void Saving(QuitSignals::Saving step);
    // The same, from the thread a run's work runs on: the note changes once
    // this thread's wait handles it.
    void SavingFromWork(QuitSignals::Saving step);

    // Runs `work` on a thread of its own and waits for it as told above;
    // returns once it has ended, and an exception it threw comes out here.
    // Nothing leaves before the work has ended: memory running short on
    // this thread while it waits costs the note, never the save. Where no
    // thread can be had, the work runs in place.
    void Run(const std::function<void()>& work);
    // Run, as the runner a save is given.
    SaveProgress::Runner Runner();
    // The process ends from inside a run's wait (exit() while the event loop
    // runs): waits for the work under way, handling no event, so that the
    // end never cuts a save. Nothing when no work runs.
    void Finish();

  private:
    struct Work {
        const std::function<void()>* work = nullptr;
        std::exception_ptr failed;
        std::atomic<bool> ended{false};
        void Run();
    };
    void Show();

    QPointer<QWidget> window_;
    std::chrono::milliseconds moment_;
    QuitSignals::Saving step_ = QuitSignals::Saving::None;
    QPointer<QLabel> note_;
    // Lives on this thread: hears the end of a run, and brings the note.
    QObject context_;
    QTimer due_;
    // Shuts input out from the first run to the end of the saves.
    std::unique_ptr<QObject> shutOut_;
    Gui::BackgroundJob<Work> job_;
    // The event loop failed this thread once (memory ran short): the rest
    // of the waits handle no event.
    bool blind_ = false;
};

} // namespace Shell
