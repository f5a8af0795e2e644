#include "saving_note.h"

#include <QFont>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include <exception>
#include <future>
#include <thread>

namespace Shell {

namespace {

// How often the note is drawn again while the work goes on: the event loop
// does not run meanwhile, so nothing else would draw it after a window
// that covered it has gone.
constexpr std::chrono::seconds kRedraw{1};

} // namespace

SavingNote::SavingNote(QWidget* window, std::chrono::milliseconds moment) : window_(window), moment_(moment) {
    if (window != nullptr)
        runs_.emplace([this](const std::function<void()>& work) { Run(work); });
}

SavingNote::~SavingNote() {
    runs_.reset();
    delete note_.data();
}

void SavingNote::Saving(QuitSignals::Saving step) {
    step_ = step;
    if (note_)
        Show();
}

namespace {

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

void SavingNote::Run(const std::function<void()>& work) {
    std::promise<void> ended;
    std::future<void> end = ended.get_future();
    std::thread worker;
    try {
        worker = std::thread([&work, &ended] {
            try {
                work();
                ended.set_value();
            } catch (...) {
                // Handed over to this thread, as if the work had run here.
                ended.set_exception(std::current_exception());
            }
        });
    } catch (const std::exception&) {
        // No thread to be had (the system's limit, or memory): the work
        // runs here, and the window stays as it is meanwhile.
        work();
        return;
    }
    for (std::chrono::milliseconds wait = moment_; end.wait_for(wait) != std::future_status::ready;
         wait = kRedraw)
        Show();
    worker.join();
    end.get();
}

void SavingNote::Show() {
    if (!window_)
        return;
    if (!note_) {
        note_ = new QLabel(window_);
        note_->setObjectName(QStringLiteral("savingNote"));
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
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * 1.25);
        note_->setFont(font);
        // As large as the longest text, so that it never leaves part of an
        // earlier one behind: what it uncovers would be drawn only once the
        // event loop runs again.
        QSize size;
        for (const QuitSignals::Saving step : {QuitSignals::Saving::Settings, QuitSignals::Saving::Memory,
                                               QuitSignals::Saving::Tape, QuitSignals::Saving::TapeWaits}) {
            note_->setText(TextFor(step));
            size = size.expandedTo(note_->sizeHint());
        }
        note_->setFixedSize(size);
    }
    const QString text = TextFor(step_);
    note_->setText(text);
    note_->setAccessibleName(text);
    note_->move((window_->width() - note_->width()) / 2, (window_->height() - note_->height()) / 2);
    note_->show();
    note_->raise();
    // Drawn now: the event loop runs again only once the saves have ended.
    note_->repaint();
}

} // namespace Shell
