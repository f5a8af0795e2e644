// The one quit path: the machine standing still from its first step, the
// saves in their order as steps on the event loop while the window goes on
// answering, each failure logged and told once the saves have ended, and
// the end of the event loop, whichever way the quit came.
#include "app_events.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <utility>

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include "data_files.h"
#include "engine/app_info.h"
#include "engine/global_variables.h"
#include "hosted.h"
#include "main_window.h"
#include "messages.h"
#include "quit_saves.h"
#include "quit_signals.h"
#include "saving_note.h"
#include "toolkit/background_job.h"
#include "toolkit/hand_off.h"
#include "toolkit/last_words.h"
#include "toolkit/modal_hold.h"

namespace Shell {

namespace {

// There is no data folder to save a file in.
struct NoFolderError : std::exception {
    const char* what() const noexcept override { return "There is no data folder to save it in."; }
};

// The failed save that `error` ended, in words.
QString FailureOf(const QString& title, const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return DataFiles::SaveFailure(title, StateFiles::NoMemory());
    } catch (const std::exception& caught) {
        return DataFiles::SaveFailure(title, QString::fromUtf8(caught.what()));
    } catch (...) {
        return DataFiles::SaveFailure(title, QStringLiteral("The save failed."));
    }
}

// What is said of a file's failed save where memory is too short to say
// more, for each step that saves one.
constexpr const char* kShortOfMemory[] = {
    "",
    ": Error Saving 'Settings': the computer ran short of memory; the file was left as it was.\n",
    ": Error Saving 'Memory': the computer ran short of memory; the file was left as it was.\n",
    ": Error Saving Paper Tape content: the computer ran short of memory; the file was left as it was.\n",
};

void SayShortOfMemory(QuitSignals::Saving step) noexcept {
    LastWords::NoteShortMemory();
    const auto index = static_cast<std::size_t>(step);
    if (index > 0 && index < std::size(kShortOfMemory)) {
        LastWords::Say(AppInfo::kName);
        LastWords::Say(kShortOfMemory[index]);
    }
}

QString FileName(QuitSignals::Saving step) {
    switch (step) {
    case QuitSignals::Saving::Settings:
        return QStringLiteral("Settings.txt");
    case QuitSignals::Saving::Memory:
        return QStringLiteral("Memory.txt");
    default:
        return QStringLiteral("the paper tape's file");
    }
}

} // namespace

std::vector<AppEvents::SaveFile> AppEvents::FilesToSave(Writing* writing) {
    // The tape, the largest and the likeliest to fail for want of memory,
    // comes last: whatever becomes of it, the settings and the machine
    // state are saved first. A save that fails in any way, an exception
    // included, costs no other file its save and never stops the quit.
    // Each file's text, the data folder's name in it, is made on its own,
    // where memory running short is told as that file's failure; where even
    // the words for it cannot be made, a fixed line says it and the file is
    // left as it was.
    const auto file = [](QuitSignals::Saving step, const QString& title,
                         const std::function<SaveProgress::Halves()>& make) {
        SaveFile made{step, title, {}, {}};
        try {
            made.halves = make();
        } catch (...) {
            made.halves = {};
            try {
                made.failure = FailureOf(title, std::current_exception());
            } catch (...) {
                SayShortOfMemory(step);
            }
        }
        return made;
    };
    const auto stateFile = [&](QuitSignals::Saving step, const QString& title,
                               SaveProgress::Halves (*make)(const QString&, const StateFiles::Restored&)) {
        return file(step, title, [&] {
            const QString folder = QString::fromStdString(Global_Variables::AppFolder);
            if (folder.isEmpty())
                throw NoFolderError();
            return make(folder, restored_);
        });
    };
    std::vector<SaveFile> files;
    files.reserve(3);
    files.push_back(stateFile(QuitSignals::Saving::Settings, QStringLiteral("Error Saving 'Settings'"),
                              &StateFiles::SettingsSave));
    files.push_back(stateFile(QuitSignals::Saving::Memory, QStringLiteral("Error Saving 'Memory'"),
                              &StateFiles::MemorySave));
    files.push_back(file(QuitSignals::Saving::Tape, QStringLiteral("Error Saving Paper Tape content"), [&] {
        // Said from where the tape's work runs, before it waits for another
        // program's lock.
        return hosted_->TapeSave([writing] {
            QuitSignals::NoteSaving(QuitSignals::Saving::TapeWaits);
            if (writing)
                Gui::PostTo(&writing->context,
                            [writing] { writing->note->Saving(QuitSignals::Saving::TapeWaits); });
        });
    }));
    return files;
}

QString AppEvents::FileEnded(SaveFile& file, const std::exception_ptr& failed) noexcept {
    bool logged = false;
    try {
        QString failure = file.failure;
        if (failure.isEmpty()) {
            try {
                // Also after a work that failed: the tape stands still until
                // its last half has run.
                failure = file.halves.finish ? file.halves.finish() : QString();
            } catch (...) {
                failure = FailureOf(file.title, std::current_exception());
            }
            if (failed)
                failure = FailureOf(file.title, failed);
        }
        if (!failure.isEmpty()) {
            // Logged at once, whatever ends the run from here on.
            messages_.Log(failure);
            logged = true;
        }
        return failure;
    } catch (...) {
        if (!logged)
            SayShortOfMemory(file.step);
    }
    return {};
}

QString AppEvents::SaveFileHere(SaveFile& file) noexcept {
    QuitSignals::NoteSaving(file.step);
    QuitWork here{nullptr, nullptr};
    if (file.failure.isEmpty() && file.halves.work) {
        try {
            here.work = file.halves.work;
        } catch (...) {
            here.failed = std::current_exception();
        }
        if (here.work)
            here.Run();
    }
    return FileEnded(file, here.failed);
}

QStringList AppEvents::SaveFilesHere() {
    QStringList failures;
    std::vector<SaveFile> files;
    try {
        files = FilesToSave(nullptr);
    } catch (...) {
        // Not even the list of the files could be made: each is left as it
        // was, and said so.
        for (const QuitSignals::Saving step :
             {QuitSignals::Saving::Settings, QuitSignals::Saving::Memory, QuitSignals::Saving::Tape})
            SayShortOfMemory(step);
    }
    for (SaveFile& file : files) {
        const QString failure = SaveFileHere(file);
        if (!failure.isEmpty()) {
            try {
                failures << failure;
            } catch (const std::bad_alloc&) {
            }
        }
    }
    QuitSignals::NoteSaving(QuitSignals::Saving::Done);
    return failures;
}

void AppEvents::BeginSaves(bool session) {
    try {
        auto writing = std::make_unique<Writing>();
        writing->session = session;
        writing->note = std::make_unique<SavingNote>(window_.get(), [this] { LeaveSaves(); });
        writing->files = FilesToSave(writing.get());
        writing_ = std::move(writing);
    } catch (const std::bad_alloc&) {
        // No room to save with the window answering: the saves run here.
        SavesEnded(session, SaveFilesHere());
        return;
    }
    SaveNext();
}

void AppEvents::SaveNext() {
    if (!writing_)
        return; // the saves were taken over where they stood (SaveHere)
    Writing& writing = *writing_;
    if (writing.next == writing.files.size()) {
        QuitSignals::NoteSaving(QuitSignals::Saving::Done);
        const bool session = writing.session;
        const QStringList failures = std::move(writing.failures);
        writing_.reset();
        SavesEnded(session, failures);
        return;
    }
    const SaveFile& file = writing.files[writing.next];
    QuitSignals::NoteSaving(file.step);
    writing.note->Saving(file.step);
    if (file.failure.isEmpty() && file.halves.work) {
        try {
            auto task = std::make_shared<QuitWork>();
            task->work = file.halves.work;
            writing.job.Start(task, &writing.context, [this] { StepLater([this] { FileWritten(); }); });
            return;
        } catch (const std::bad_alloc&) {
        }
        // No room for a thread: the work runs here, the window as it is
        // meanwhile.
        QuitWork here{file.halves.work, nullptr};
        here.Run();
        FileDone(here.failed);
        return;
    }
    FileDone(nullptr);
}

void AppEvents::StepLater(const std::function<void()>& step) {
    try {
        Gui::PostTo(this, step);
    } catch (const std::bad_alloc&) {
        // No room to queue it: it runs now, so the saves go on.
        LastWords::NoteShortMemory();
        step();
    }
}

void AppEvents::FileWritten() {
    if (!writing_)
        return;
    // Ordered after everything the work wrote.
    const std::shared_ptr<QuitWork> task = writing_->job.Take();
    FileDone(task ? task->failed : nullptr);
}

void AppEvents::FileDone(const std::exception_ptr& failed) {
    Writing& writing = *writing_;
    const QString failure = FileEnded(writing.files[writing.next++], failed);
    if (!failure.isEmpty())
        writing.failures << failure;
    // The next save from the event loop: what waits there has its turn.
    StepLater([this] { SaveNext(); });
}

void AppEvents::SavesEnded(bool session, const QStringList& failures) {
    if (session) {
        SessionSaved();
        return;
    }
    untold_ = failures;
    TellQuitFailures();
    TakeQuitStep(QuitState::Way::AllTold);
    EndRun();
}

void AppEvents::SaveHere() {
    if (!writing_) {
        untold_ = SaveFilesHere();
    } else {
        // The work under way is waited for, never cut, and the saves go on
        // here from where they stood: each file's text was made at the
        // quit's first step, so a file written already is not written again.
        abandoned_ = std::move(writing_);
        Writing& writing = *abandoned_;
        QStringList failures = std::move(writing.failures);
        const std::shared_ptr<QuitWork> underWay = writing.job.Take();
        if (underWay && writing.next < writing.files.size()) {
            const QString failure = FileEnded(writing.files[writing.next++], underWay->failed);
            if (!failure.isEmpty())
                failures << failure;
        }
        for (; writing.next < writing.files.size(); ++writing.next) {
            const QString failure = SaveFileHere(writing.files[writing.next]);
            if (!failure.isEmpty())
                failures << failure;
        }
        QuitSignals::NoteSaving(QuitSignals::Saving::Done);
        untold_ = std::move(failures);
    }
    TellQuitFailures();
    TakeQuitStep(QuitState::Way::AllTold);
}

void AppEvents::LeaveSaves() {
    if (!writing_)
        return;
    const Writing& writing = *writing_;
    QStringList untouched;
    for (std::size_t file = writing.next; file < writing.files.size(); ++file)
        untouched << FileName(writing.files[file].step);
    messages_.Log(QStringLiteral("The quit stopped waiting for its saves, as asked: %1 not saved; a file "
                                 "being saved keeps what it held before.")
                      .arg(untouched.join(QStringLiteral(", "))));
    left_ = true;
    quit_ = QuitState::State::Saved;
    // Never waited for: the process ends without it (LeftWaiting).
    abandoned_ = std::move(writing_);
    EndRun();
}

void AppEvents::StandStill() {
    // Whatever the window showed at this step is what the quit saves.
    hosted_->StandStill();
    ModalHold::Hold();
    Event_EnableMenuItems();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != window_.get() && window->isWindow() && !window->isHidden() && window->isEnabled()) {
            window->setEnabled(false);
            stilled_.emplace_back(window);
        }
    }
}

void AppEvents::EndRun() {
    if (window_) {
        window_->AllowClose();
    }
    emit runEnds();
}

QStringList AppEvents::TakeQuitStep(QuitState::Way way) {
    const QuitState::Step step = QuitState::Decide(quit_, way, writing_ != nullptr);
    const bool begins = quit_ == QuitState::State::Running && step.next != QuitState::State::Running;
    quit_ = step.next;
    if (begins) {
        // Standing still costs the saves nothing where it fails (memory
        // short): the quit is under way from here, and only its saves can
        // end it.
        if (!step.leavesWindows) {
            try {
                StandStill();
            } catch (...) {
                LastWords::NoteShortMemory();
            }
        }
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
    if (step.offers && writing_) {
        writing_->note->Offer();
    }
    if (step.leavesWindows && instance_ == this) {
        // The tape's check mark finds no menu bar from here on.
        instance_ = nullptr;
    }
    // Where no event loop will run again (the process ends, or the loop has
    // ended), the saves run here.
    const bool here = step.leavesWindows || way == QuitState::Way::LoopEnds;
    switch (step.saves) {
    case QuitState::Saves::Nothing:
        break;
    case QuitState::Saves::QuitFiles:
        if (!here) {
            // The run ends once the saves have ended and been told.
            BeginSaves(false);
            return {};
        }
        SaveHere();
        break;
    case QuitState::Saves::SessionFiles:
        BeginSaves(true);
        return {};
    }
    if (step.endsLoop) {
        EndRun();
    }
    return {};
}

void AppEvents::SessionSaved() {
    // Saving closes the tape, which switches printing off: where it was
    // on, it is switched on again for the rest of the session.
    Global_Variables::bPrint = printingAtSession_;
    // The run goes on: a quit later saves from the start.
    QuitSignals::NoteSaving(QuitSignals::Saving::None);
    Event_EnableMenuItems();
    // A quit that came meanwhile, from the event loop.
    for (const QuitState::Way waited : std::exchange(waiting_, {})) {
        QTimer::singleShot(0, this, [this, waited] { TakeQuitStep(waited); });
    }
}

void AppEvents::TellQuitFailures() {
    // What was held back while the saves ran (an error of the calculator's
    // found as the quit began) opens now, where a person may be there.
    ModalHold::Release(QuitState::ShowsBoxes(quit_));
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

void AppEvents::Event_CommitData() {
    printingAtSession_ = Global_Variables::bPrint;
    TakeQuitStep(QuitState::Way::SessionSave);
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
