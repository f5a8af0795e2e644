// What the application does with its claim on the data folder: the boxes
// of a start that does not run, the question about a lock it cannot judge,
// the note of a start that waits for a copy that quits; and bringing the
// running copy's window forward.
#include "single_copy.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "engine/app_info.h"
#include "messages.h"
#include "quit_signals.h"
#include "toolkit/on_screen.h"

namespace Shell {

namespace {

// What a start shows while it waits for a copy that quits, once the wait has
// lasted a moment: a quick quit shows nothing. It takes the focus, so that a
// screen reader says it and Escape or Return (its Cancel) gives the start
// up; closing it does too. It stands at the foot of the screen, clear of the
// quitting copy's note in the middle of its window and of its display at
// the top, which a box in the middle of the screen would hide.
class WaitingNote final {
  public:
    static constexpr qint64 kMomentMs = 500;

    ~WaitingNote() { delete box_.data(); }

    // The copy that quits is still waited for.
    void Waits(pid_t ending) {
        if (!waiting_.isValid()) {
            waiting_.start();
        }
        if (box_ || givenUp_ || waiting_.elapsed() < kMomentMs) {
            return;
        }
        box_ = new QMessageBox(QMessageBox::Information, QApplication::applicationName(),
                               QStringLiteral("Another copy of %1 is quitting and still saving its data "
                                              "(process %2). This one starts as soon as it has ended.")
                                   .arg(QString::fromUtf8(AppInfo::kName))
                                   .arg(ending),
                               QMessageBox::Cancel);
        box_->setObjectName(QStringLiteral("waitingNote"));
        box_->setWindowModality(Qt::NonModal);
        QObject::connect(box_, &QMessageBox::finished, box_, [this] { givenUp_ = true; });
        OnScreen::FitToOwner(box_, nullptr);
        box_->adjustSize();
        OnScreen::AtFoot(box_, OnScreen::ScreenOf(nullptr));
        box_->show();
        box_->raise();
        box_->activateWindow();
    }
    bool GivenUp() const { return givenUp_; }

  private:
    QPointer<QMessageBox> box_;
    QElapsedTimer waiting_;
    bool givenUp_ = false;
};

// Runs the event loop for `span`: the note is drawn and answered, and a
// signal is taken.
void RunEventsFor(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

std::optional<int> ClaimFolder(SingleCopy& single, Messages& messages) {
    // Made at the first wait or box: a start that runs at once keeps a
    // signal that came meanwhile for its quit.
    std::optional<QuitSignals::OnlyAsking> asking;
    WaitingNote note;
    const auto pause = [&](std::chrono::milliseconds span, pid_t ending) {
        if (!asking) {
            asking.emplace();
        }
        if (ending != 0) {
            note.Waits(ending);
        }
        RunEventsFor(span);
        return !note.GivenUp();
    };
    switch (single.Claim(SingleCopy::kPatience, pause)) {
    case SingleCopy::Claimed::First:
        return std::nullopt;
    case SingleCopy::Claimed::Forwarded:
        return 0;
    case SingleCopy::Claimed::GivenUp:
        return 1;
    case SingleCopy::Claimed::Doubtful:
        if (!asking) {
            asking.emplace();
        }
        if (!messages.Ask(single.Why(), QStringLiteral("Start Anyway"), QStringLiteral("Quit"))) {
            return 1;
        }
        single.TakeOver();
        return std::nullopt;
    case SingleCopy::Claimed::Refused:
        if (!asking) {
            asking.emplace();
        }
        messages.Show(single.Why());
        return 1;
    }
    return 1;
}

bool BringForward(QWidget* window) {
    if (window == nullptr) {
        return false;
    }
    window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window->show();
    window->raise();
    window->activateWindow();
    // A box or dialog open over it is what the user has to answer first.
    if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal != window) {
        modal->raise();
        modal->activateWindow();
    }
    return window->isVisible();
}

} // namespace Shell
