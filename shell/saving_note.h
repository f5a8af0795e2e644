// What the window shows while the quit's saves run. The saves are steps on
// the event loop (AppEvents), so the window answers the window system
// (pings, redraws, a close), a later start (SingleCopy) and signals as they
// come; the machine stands still meanwhile, and nothing modal opens. Once a
// save has taken longer than a moment, a note over the window says what is
// being saved, until the saves end; saves that each end within the moment
// show nothing.
//
// A save that makes no progress for a while (a disk that went away, a hung
// network share) may never end: the note then offers to stop waiting, as a
// button that takes the keyboard's focus and that a screen reader names and
// describes. A second close of the window, or Ctrl+Q again, brings the
// offer at once (Offer).
#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>

#include "quit_signals.h"

class QLabel;
class QPushButton;
class QWidget;

namespace Shell {

class SavingNote final {
  public:
    static constexpr std::chrono::milliseconds kMoment{500};
    // How long the saves go without progress before the offer shows.
    static constexpr std::chrono::seconds kStuck{8};

    // The note goes over `window`; `leave` runs when the person takes the
    // offer to stop waiting. With no window, nothing shows.
    SavingNote(QWidget* window, std::function<void()> leave, std::chrono::milliseconds moment = kMoment,
               std::chrono::milliseconds stuck = kStuck);
    ~SavingNote();
    SavingNote(const SavingNote&) = delete;
    SavingNote& operator=(const SavingNote&) = delete;

    // The save under way from now on.
    void Saving(QuitSignals::Saving step);
    // The offer to stop waiting, now, with the keyboard's focus.
    void Offer();

    // The button of the offer's text.
    static QString OfferText();

  private:
    void Show();
    // Each second: the offer once the saves have gone `stuck` without
    // progress.
    void Watch();

    QPointer<QWidget> window_;
    std::function<void()> leave_;
    std::chrono::milliseconds moment_;
    std::chrono::milliseconds stuck_;
    QuitSignals::Saving step_ = QuitSignals::Saving::None;
    QPointer<QLabel> note_;
    QPointer<QPushButton> offer_;
    QTimer due_;
    QTimer watch_;
    unsigned progress_ = 0;
    std::chrono::steady_clock::time_point lastProgress_;
};

} // namespace Shell
