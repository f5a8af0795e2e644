/*
 * Shows a note centred over the window while the quit's saves run, and later a button offering to
 * stop waiting. The constructor starts two timers: one shows the note once the moment has passed,
 * the other checks SaveProgress's count and brings the offer when the count stops changing for
 * `stuck`. Saving records the file under way and updates a note already shown. The label and
 * button are made on first need and belong to the window; the destructor removes them.
 */
#include "saving_note.h"

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QWidget>

#include <algorithm>
#include <new>
#include <utility>

#include "toolkit/reader_notice.h"
#include "toolkit/save_progress.h"

namespace Shell {

namespace {

// None and Done have no text of their own and fall through to the plain "Saving…" below.
QString TextFor(QuitSignals::Saving step) {
    switch (step) {
    case QuitSignals::Saving::Settings:
        return QStringLiteral("Saving the settings…");
    case QuitSignals::Saving::Memory:
        return QStringLiteral("Saving the calculator's memory…");
    case QuitSignals::Saving::Tape:
        return QStringLiteral("Saving the paper tape…");
    case QuitSignals::Saving::TapeWaits:
        return QStringLiteral("Saving the paper tape…\nAnother program holds its file: waiting for it.");
    case QuitSignals::Saving::None:
    case QuitSignals::Saving::Done:
        break;
    }
    return QStringLiteral("Saving…");
}

} // namespace

// Both timers and the progress baseline start only when there is a window, so a note without one
// never shows anything.
SavingNote::SavingNote(QWidget* window, std::function<void()> leave, std::chrono::milliseconds moment,
                       std::chrono::milliseconds stuck)
    : window_(window), leave_(std::move(leave)), moment_(moment), stuck_(stuck) {
    due_.setSingleShot(true);
    // Nothing crosses the event loop: a note there is no room for is not
    // shown, and the saves go on.
    QObject::connect(&due_, &QTimer::timeout, [this] {
        try {
            Show();
        } catch (const std::bad_alloc&) {
        }
    });
    QObject::connect(&watch_, &QTimer::timeout, [this] {
        try {
            Watch();
        } catch (const std::bad_alloc&) {
        }
    });
    if (window_) {
        due_.start(moment_);
        progress_ = SaveProgress::Count();
        lastProgress_ = std::chrono::steady_clock::now();
        // The watch runs at least each second: with kStuck (8 s) it ticks each second, so the
        // offer comes 8 to 9 s after the last progress; a test's 300 ms stuck ticks each 300 ms.
        watch_.start(std::min<std::chrono::milliseconds>(stuck_, std::chrono::seconds(1)));
    }
}

// The QPointers read null when the window has already deleted its children, and deleting null does
// nothing, so either order of teardown works.
SavingNote::~SavingNote() {
    delete offer_.data();
    delete note_.data();
}

// Before the note is up this only records the step; the due timer shows it with the latest text.
void SavingNote::Saving(QuitSignals::Saving step) {
    step_ = step;
    if (!note_)
        return;
    try {
        Show();
    } catch (const std::bad_alloc&) {
    }
}

QString SavingNote::OfferText() {
    return QStringLiteral("Stop Waiting and Quit");
}

// Any change of the count restarts the stuck span; once the offer exists, later ticks do nothing,
// even if progress resumes.
void SavingNote::Watch() {
    const unsigned progress = SaveProgress::Count();
    const auto now = std::chrono::steady_clock::now();
    if (progress != progress_) {
        progress_ = progress;
        lastProgress_ = now;
    } else if (now - lastProgress_ >= stuck_ && !offer_) {
        Offer();
    }
}

void SavingNote::Offer() {
    if (!window_)
        return;
    // Show first, so the note exists and is in its place before the button is set under it.
    Show();
    // The button is made once; a later Offer, such as a second close, only places it again and
    // takes back the focus.
    if (!offer_) {
        offer_ = new QPushButton(OfferText(), window_);
        offer_->setObjectName(QStringLiteral("stopWaiting"));
        offer_->setAccessibleName(OfferText());
        offer_->setAccessibleDescription(
            QStringLiteral("The save is making no progress. The files saved so far are kept, the file being "
                           "saved keeps what it held, what was not saved is told on the standard error, and "
                           "the application ends."));
        // Return and Enter press it as Space does.
        offer_->setAutoDefault(true);
        offer_->adjustSize();
        QObject::connect(offer_, &QPushButton::clicked, [this] {
            if (leave_)
                leave_();
        });
    }
    // Centred across the window, 8 pixels below the note's bottom edge.
    offer_->move((window_->width() - offer_->width()) / 2, note_->geometry().bottom() + 8);
    offer_->show();
    offer_->raise();
    offer_->activateWindow();
    offer_->setFocus(Qt::OtherFocusReason);
}

void SavingNote::Show() {
    if (!window_)
        return;
    if (!note_) {
        note_ = new QLabel(window_);
        note_->setObjectName(QStringLiteral("savingNote"));
        ReaderNotice::Make(note_);
        note_->setAlignment(Qt::AlignCenter);
        note_->setMargin(14);
        note_->setFrameShape(QFrame::Box);
        note_->setAutoFillBackground(true);
        QPalette palette = note_->palette();
        palette.setColor(QPalette::Window, QColor(40, 40, 40));
        palette.setColor(QPalette::WindowText, Qt::white);
        note_->setPalette(palette);
        QFont font = note_->font();
        font.setBold(true);
        // A font sized in pixels reports a point size of -1, and is left at its size rather than
        // scaled.
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * 1.25);
        note_->setFont(font);
        // As large as the longest text, so that it stays in its place as
        // the saves go from file to file.
        QSize size;
        for (const QuitSignals::Saving step : {QuitSignals::Saving::Settings, QuitSignals::Saving::Memory,
                                               QuitSignals::Saving::Tape, QuitSignals::Saving::TapeWaits}) {
            note_->setText(TextFor(step));
            size = size.expandedTo(note_->sizeHint());
        }
        note_->setFixedSize(size);
    }
    // The accessible name follows each new text, and ReaderNotice::Tell is called each time, so
    // each change of file reaches the reader.
    const QString text = TextFor(step_);
    note_->setText(text);
    note_->setAccessibleName(text);
    ReaderNotice::Tell(note_);
    // Centred again on each call, since the window may have changed size since the last one.
    note_->move((window_->width() - note_->width()) / 2, (window_->height() - note_->height()) / 2);
    note_->show();
    note_->raise();
}

} // namespace Shell
