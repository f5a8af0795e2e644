// The one quit path: the saves in their order, each failure told in its box
// or logged, and the end of the event loop, whichever way the quit came.
#include "app_events.h"

#include <exception>
#include <new>
#include <utility>

#include <QCoreApplication>
#include <QTimer>

#include "data_files.h"
#include "engine/global_variables.h"
#include "hosted.h"
#include "main_window.h"
#include "messages.h"
#include "quit_signals.h"
#include "saving_note.h"

namespace Shell {

QStringList AppEvents::SaveFiles() {
    // The tape, the largest and the likeliest to fail for want of memory,
    // comes last: whatever becomes of it, the settings and the machine
    // state are saved first. A save that fails in any way, an exception
    // included, costs no other file its save and never stops the quit.
    const QString folder = QString::fromStdString(Global_Variables::AppFolder);
    QStringList failures;
    // A save that waits on the disk says so in the window, unless the quit
    // may touch no window any more.
    SavingNote note(instance_ == this ? window_.get() : nullptr);
    const auto step = [&failures, &note](QuitSignals::Saving saving, const QString& title, const auto& save) {
        QuitSignals::NoteSaving(saving);
        note.Saving(saving);
        QString failure;
        try {
            failure = save();
        } catch (const std::bad_alloc&) {
            failure = DataFiles::SaveFailure(title, StateFiles::NoMemory());
        } catch (const std::exception& error) {
            failure = DataFiles::SaveFailure(title, QString::fromUtf8(error.what()));
        }
        if (!failure.isEmpty()) {
            failures << failure;
        }
    };
    const auto noFolder = [](const QString& title) {
        return DataFiles::SaveFailure(title, QStringLiteral("There is no data folder to save it in."));
    };
    const QString settings = QStringLiteral("Error Saving 'Settings'");
    step(QuitSignals::Saving::Settings, settings,
         [&] { return folder.isEmpty() ? noFolder(settings) : StateFiles::SaveSettings(folder, restored_); });
    const QString memory = QStringLiteral("Error Saving 'Memory'");
    step(QuitSignals::Saving::Memory, memory,
         [&] { return folder.isEmpty() ? noFolder(memory) : StateFiles::SaveMemory(folder, restored_); });
    step(QuitSignals::Saving::Tape, QStringLiteral("Error Saving Paper Tape content"), [this, &note] {
        return hosted_->SaveTape([&note] {
            QuitSignals::NoteSaving(QuitSignals::Saving::TapeWaits);
            note.Saving(QuitSignals::Saving::TapeWaits);
        });
    });
    QuitSignals::NoteSaving(QuitSignals::Saving::Done);
    return failures;
}

QStringList AppEvents::Follow(QuitState::Way way) {
    const QuitState::Step step = QuitState::Decide(quit_, way);
    const bool begins = quit_ == QuitState::State::Running && step.next != QuitState::State::Running;
    quit_ = step.next;
    if (begins) {
        emit quitBegun();
    }
    if (step.leavesWindows && instance_ == this) {
        // The tape's check mark finds no menu bar from here on.
        instance_ = nullptr;
    }
    if (step.logsUntold) {
        for (const QString& failure : std::exchange(untold_, {})) {
            messages_.Log(failure);
        }
    }
    QStringList sessionFailures;
    switch (step.saves) {
    case QuitState::Saves::Nothing:
        break;
    case QuitState::Saves::QuitFiles:
        untold_ = SaveFiles();
        TellQuitFailures();
        Follow(QuitState::Way::AllTold);
        break;
    case QuitState::Saves::SessionFiles: {
        // Saving closes the tape, which switches printing off: where it was
        // on, it is switched on again for the rest of the session.
        const bool printing = Global_Variables::bPrint;
        sessionFailures = SaveFiles();
        // The run goes on: a quit later saves from the start.
        QuitSignals::NoteSaving(QuitSignals::Saving::None);
        Global_Variables::bPrint = printing;
        Event_EnableMenuItems();
        for (const QString& failure : sessionFailures) {
            messages_.Log(failure);
        }
        break;
    }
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

void AppEvents::TellQuitFailures() {
    while (!untold_.isEmpty()) {
        if (!QuitState::ShowsBoxes(quit_)) {
            messages_.Log(untold_.takeFirst());
            continue;
        }
        // Told once its box is closed. The process may end while the box
        // is open (the display went away): SaveAtExit then tells the rest.
        messages_.Show(untold_.constFirst());
        if (!untold_.isEmpty()) {
            untold_.removeFirst();
        }
    }
}

void AppEvents::SaveBeforeQuit() {
    Follow(QuitState::Way::LoopEnds);
}

QStringList AppEvents::Event_CommitData() {
    return Follow(QuitState::Way::SessionSave);
}

void AppEvents::RequestQuit() {
    Follow(QuitState::Way::PersonQuits);
}

void AppEvents::RequestQuitFromOutside() {
    Follow(QuitState::Way::OutsideQuits);
}

void AppEvents::SaveAtExit() {
    Follow(QuitState::Way::ProcessExits);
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
