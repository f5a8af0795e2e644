// The one quit path: the saves in their order, the window answering while
// they wait on the disk, each failure logged and told in its box, and the
// end of the event loop, whichever way the quit came.
#include "app_events.h"

#include <exception>
#include <functional>
#include <new>
#include <optional>
#include <utility>

#include <QCoreApplication>
#include <QTimer>

#include "data_files.h"
#include "engine/app_info.h"
#include "engine/global_variables.h"
#include "hosted.h"
#include "main_window.h"
#include "messages.h"
#include "quit_signals.h"
#include "saving_note.h"
#include "toolkit/last_words.h"

namespace Shell {

namespace {

QString NoFolder(const QString& title) {
    return DataFiles::SaveFailure(title, QStringLiteral("There is no data folder to save it in."));
}

// What is said of a file's failed save where memory is too short to say
// more, for each step that saves one.
constexpr const char* kShortOfMemory[] = {
    "",
    ": Error Saving 'Settings': the computer ran short of memory; the file was left as it was.\n",
    ": Error Saving 'Memory': the computer ran short of memory; the file was left as it was.\n",
    ": Error Saving Paper Tape content: the computer ran short of memory; the file was left as it was.\n",
};

// One file's save, `step` of the quit's: the watchdog and the note learn
// that it is under way, and a failure, an exception included, is logged at
// once, whatever ends the run from here on, and added to `failures`. Never
// throws: where memory is too short even to tell the failure in words, a
// fixed line tells it.
template <typename Save>
void SaveOneFile(QuitSignals::Saving step, const QString& title, SavingNote* note, Messages& messages,
                 const Save& save, QStringList& failures) noexcept {
    QuitSignals::NoteSaving(step);
    if (note) {
        try {
            note->Saving(step);
        } catch (...) {
        }
    }
    bool logged = false;
    try {
        QString failure;
        try {
            failure = save();
        } catch (const std::bad_alloc&) {
            LastWords::NoteShortMemory();
            failure = DataFiles::SaveFailure(title, StateFiles::NoMemory());
        } catch (const std::exception& error) {
            failure = DataFiles::SaveFailure(title, QString::fromUtf8(error.what()));
        }
        if (failure.isEmpty()) {
            return;
        }
        messages.Log(failure);
        logged = true;
        failures << failure;
    } catch (...) {
        LastWords::NoteShortMemory();
        if (!logged) {
            LastWords::Say(AppInfo::kName);
            LastWords::Say(kShortOfMemory[static_cast<int>(step)]);
        }
    }
}

} // namespace

QStringList AppEvents::SaveFiles() {
    // The tape, the largest and the likeliest to fail for want of memory,
    // comes last: whatever becomes of it, the settings and the machine
    // state are saved first. A save that fails in any way, an exception
    // included, costs no other file its save and never stops the quit.
    // exit() inside a save's wait comes back here: what that save has
    // written already is not written again.
    if (writing_ == nullptr) {
        filesWritten_ = 0;
    }
    const auto written = [this](QuitSignals::Saving step) {
        return (filesWritten_ & (1U << static_cast<unsigned>(step))) != 0;
    };
    const auto wrote = [this](QuitSignals::Saving step) {
        filesWritten_ |= 1U << static_cast<unsigned>(step);
    };
    // Made inside each save, where memory running short is told as such.
    const auto folder = [] { return QString::fromStdString(Global_Variables::AppFolder); };
    QStringList failures;
    // Each file's work runs on a thread of its own while the window keeps
    // answering, and says what it saves once it waits on the disk; unless
    // the quit may touch no window any more (or there is no room for the
    // note): then here.
    std::optional<SavingNote> note;
    try {
        note.emplace(instance_ == this ? window_.get() : nullptr);
    } catch (const std::bad_alloc&) {
    }
    SavingNote* const shown = note ? &*note : nullptr;
    const SaveProgress::Runner run = note ? note->Runner() : SaveProgress::Runner();
    // What the quit decides while the files are written knows it.
    struct Writing {
        SavingNote*& now;
        SavingNote* const outer;
        ~Writing() { now = outer; }
    } const writing{writing_, std::exchange(writing_, shown)};
    const QString settings = QStringLiteral("Error Saving 'Settings'");
    if (!written(QuitSignals::Saving::Settings)) {
        SaveOneFile(
            QuitSignals::Saving::Settings, settings, shown, messages_,
            [&] {
                const QString at = folder();
                return at.isEmpty() ? NoFolder(settings) : StateFiles::SaveSettings(at, restored_, run);
            },
            failures);
        wrote(QuitSignals::Saving::Settings);
    }
    const QString memory = QStringLiteral("Error Saving 'Memory'");
    if (!written(QuitSignals::Saving::Memory)) {
        SaveOneFile(
            QuitSignals::Saving::Memory, memory, shown, messages_,
            [&] {
                const QString at = folder();
                return at.isEmpty() ? NoFolder(memory) : StateFiles::SaveMemory(at, restored_, run);
            },
            failures);
        wrote(QuitSignals::Saving::Memory);
    }
    // A tape's save that exit() came back from is not written again: its
    // close returns what that save wrote.
    SaveOneFile(
        QuitSignals::Saving::Tape, QStringLiteral("Error Saving Paper Tape content"), shown, messages_,
        [this, &run, shown] {
            // Said from where the tape's work runs, before it waits for
            // another program's lock.
            return hosted_->SaveTape(run, [shown] {
                QuitSignals::NoteSaving(QuitSignals::Saving::TapeWaits);
                if (shown) {
                    shown->SavingFromWork(QuitSignals::Saving::TapeWaits);
                }
            });
        },
        failures);
    QuitSignals::NoteSaving(QuitSignals::Saving::Done);
    return failures;
}

QStringList AppEvents::TakeQuitStep(QuitState::Way way) {
    const QuitState::Step step = QuitState::Decide(quit_, way, writing_ != nullptr);
    const bool begins = quit_ == QuitState::State::Running && step.next != QuitState::State::Running;
    quit_ = step.next;
    if (begins) {
        // A later start learns of it as a courtesy: no failure here may
        // cost the saves.
        try {
            emit quitBegun();
        } catch (const std::bad_alloc&) {
            LastWords::NoteShortMemory();
        }
    }
    if (step.waits) {
        waiting_.push_back(way);
        return {};
    }
    if (step.leavesWindows && instance_ == this) {
        // The tape's check mark finds no menu bar from here on.
        instance_ = nullptr;
    }
    QStringList sessionFailures;
    switch (step.saves) {
    case QuitState::Saves::Nothing:
        break;
    case QuitState::Saves::QuitFiles:
        SaveQuitFiles();
        break;
    case QuitState::Saves::SessionFiles:
        sessionFailures = SaveSessionFiles();
        break;
    }
    if (step.endsLoop) {
        if (window_) {
            window_->AllowClose();
        }
        // exit(), not quit(): quit() would first ask every window to close.
        QCoreApplication::exit(0);
    }
    return sessionFailures;
}

void AppEvents::SaveQuitFiles() {
    if (writing_ != nullptr) {
        // The process ends inside a save's wait, which never comes back.
        writing_->Finish();
    }
    untold_ = SaveFiles();
    TellQuitFailures();
    TakeQuitStep(QuitState::Way::AllTold);
}

QStringList AppEvents::SaveSessionFiles() {
    // Saving closes the tape, which switches printing off: where it was
    // on, it is switched on again for the rest of the session.
    const bool printing = Global_Variables::bPrint;
    QStringList failures = SaveFiles();
    // The run goes on: a quit later saves from the start.
    QuitSignals::NoteSaving(QuitSignals::Saving::None);
    Global_Variables::bPrint = printing;
    Event_EnableMenuItems();
    // A quit that came meanwhile, from the event loop once this save has
    // answered the session manager.
    for (const QuitState::Way waited : std::exchange(waiting_, {})) {
        QTimer::singleShot(0, this, [this, waited] { TakeQuitStep(waited); });
    }
    return failures;
}

void AppEvents::TellQuitFailures() {
    // Each was logged as it failed; a box shows it where a person may be
    // there. The process may end while the box is open (the display went
    // away), or a quit from outside close it: the log holds it all the same.
    // A box there is no memory for is not shown: the quit goes on to its end.
    try {
        while (!untold_.isEmpty() && QuitState::ShowsBoxes(quit_)) {
            messages_.Show(untold_.constFirst());
            if (!untold_.isEmpty()) {
                untold_.removeFirst();
            }
        }
    } catch (const std::bad_alloc&) {
        LastWords::NoteShortMemory();
    }
    untold_.clear();
}

void AppEvents::SaveBeforeQuit() {
    TakeQuitStep(QuitState::Way::LoopEnds);
}

QStringList AppEvents::Event_CommitData() {
    return TakeQuitStep(QuitState::Way::SessionSave);
}

void AppEvents::RequestQuit() {
    TakeQuitStep(QuitState::Way::PersonQuits);
}

void AppEvents::RequestQuitFromOutside() {
    TakeQuitStep(QuitState::Way::OutsideQuits);
}

void AppEvents::SaveAtExit() {
    TakeQuitStep(QuitState::Way::ProcessExits);
}

bool AppEvents::eventFilter(QObject* watched, QEvent* event) {
    // The program never asks for this event itself: it ends its event loop
    // through RequestQuit.
    if (event->type() == QEvent::Quit && watched == qApp) {
        RequestQuitFromOutside();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void QuitApplication() {
    if (AppEvents* events = AppEvents::Instance()) {
        QTimer::singleShot(0, events, &AppEvents::RequestQuit);
    } else {
        QCoreApplication::quit();
    }
}

void QuitFromOutside() {
    if (AppEvents* events = AppEvents::Instance()) {
        events->RequestQuitFromOutside();
    } else {
        QCoreApplication::exit(0);
    }
}

} // namespace Shell
