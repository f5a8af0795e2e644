// What AppEvents keeps while the quit's saves run as steps on the event
// loop (app_events_quit.cpp).
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "app_events.h"
#include "quit_signals.h"
#include "saving_note.h"
#include "toolkit/background_job.h"
#include "toolkit/save_progress.h"

namespace Shell {

// A save's work, on a thread of its own.
struct QuitWork {
    std::function<void()> work;
    std::exception_ptr failed;
    void Run() {
        try {
            work();
        } catch (...) {
            failed = std::current_exception();
        }
    }
};

// The files being saved, each made into its text at the quit's first step,
// and the save whose work runs.
struct AppEvents::SaveFile {
    QuitSignals::Saving step;
    QString title;
    SaveProgress::Halves halves;
    QString failure; // its text could not be made
};

struct AppEvents::Writing {
    bool session = false;
    std::vector<SaveFile> files;
    std::size_t next = 0; // the file whose work runs, or comes next
    QStringList failures;
    std::unique_ptr<SavingNote> note;
    // On the window's thread: hears the end of each work, and the tape's
    // word from its work that it waits for another program.
    QObject context;
    Gui::BackgroundJob<QuitWork> job;
};

} // namespace Shell
