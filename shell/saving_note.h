// What the window shows while a quit's saves wait on the disk. Each save's
// slow work (SaveProgress::Slow: writes, syncs, a file read through) runs on
// a thread of its own while this thread waits for it and handles no event
// meanwhile, so the quit goes on exactly as if the work ran here; but once
// the work has taken longer than a moment, a note over the window says what
// is being saved, drawn at once and again every second until the saves end.
// A save that ends within the moment shows nothing. Nothing is modal.
#pragma once

#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include "quit_signals.h"
#include "toolkit/save_progress.h"

class QLabel;
class QWidget;

namespace Shell {

class SavingNote final {
  public:
    static constexpr std::chrono::milliseconds kMoment{500};

    // While it lives, the slow work of the saves made on this thread runs
    // as said above; the note, if shown, goes with it. With no window (the
    // quit may touch none) the work runs in place, as without a note.
    explicit SavingNote(QWidget* window, std::chrono::milliseconds moment = kMoment);
    ~SavingNote();
    SavingNote(const SavingNote&) = delete;
    SavingNote& operator=(const SavingNote&) = delete;

    // The save under way from now on.
    void Saving(QuitSignals::Saving step);

  private:
    void Run(const std::function<void()>& work);
    void Show();

    QPointer<QWidget> window_;
    std::chrono::milliseconds moment_;
    QuitSignals::Saving step_ = QuitSignals::Saving::None;
    QPointer<QLabel> note_;
    std::optional<SaveProgress::RunSlowWork> runs_;
};

} // namespace Shell
