#include "saving_note.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QSet>
#include <QWidget>

#include <new>
#include <optional>

#include "toolkit/reader_notice.h"

namespace Shell {

namespace {

// Whether `event` comes of a person's input and acts: a key, a click, the
// wheel, a touch, a shortcut, typed text, a drop. The pointer coming into
// a widget or leaving it only changes how it looks.
bool IsInput(const QEvent& event) {
    switch (event.type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
        return false;
    case QEvent::Shortcut:
    case QEvent::InputMethod:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return event.isInputEvent();
    }
}

// While it lives, input events of the application are dropped before any
// window or filter sees them (the quit's own key among them): it is
// installed last, so it is asked first. The release of a key or button
// pressed before it came ends that press as it would have (the window
// would take the key for held down otherwise); the release of one whose
// press it dropped is dropped with it.
class InputShutOut final : public QObject {
  public:
    InputShutOut() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputShutOut() override {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
    }
    InputShutOut(const InputShutOut&) = delete;
    InputShutOut& operator=(const InputShutOut&) = delete;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            keysDropped_.insert(KeyOf(*static_cast<const QKeyEvent*>(event)));
            return true;
        case QEvent::KeyRelease:
            return keysDropped_.remove(KeyOf(*static_cast<const QKeyEvent*>(event)));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            buttonsDropped_ |= static_cast<const QMouseEvent*>(event)->button();
            return true;
        case QEvent::MouseButtonRelease: {
            const Qt::MouseButton button = static_cast<const QMouseEvent*>(event)->button();
            const bool dropped = buttonsDropped_.testFlag(button);
            buttonsDropped_.setFlag(button, false);
            return dropped;
        }
        default:
            return IsInput(*event) || QObject::eventFilter(watched, event);
        }
    }

  private:
    static quint64 KeyOf(const QKeyEvent& key) {
        return (quint64{static_cast<quint32>(key.key())} << 32) | key.nativeScanCode();
    }

    QSet<quint64> keysDropped_;
    Qt::MouseButtons buttonsDropped_;
};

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

void SavingNote::Work::Run() {
    try {
        (*work)();
    } catch (...) {
        failed = std::current_exception();
    }
    ended.store(true, std::memory_order_release);
}

SavingNote::SavingNote(QWidget* window, std::chrono::milliseconds moment) : window_(window), moment_(moment) {
    due_.setSingleShot(true);
    QObject::connect(&due_, &QTimer::timeout, &context_, [this] {
        // Nothing crosses the event loop: a note there is no room for is
        // not shown, and the save goes on.
        try {
            Show();
        } catch (const std::bad_alloc&) {
        }
    });
}

SavingNote::~SavingNote() {
    job_.Wait();
    delete note_.data();
    shutOut_.reset();
}

void SavingNote::Saving(QuitSignals::Saving step) {
    step_ = step;
    if (!note_)
        return;
    try {
        Show();
    } catch (const std::bad_alloc&) {
    }
}

void SavingNote::SavingFromWork(QuitSignals::Saving step) {
    // Gone with the note, unhandled, if no wait handles it first.
    QMetaObject::invokeMethod(
        &context_, [this, step] { Saving(step); }, Qt::QueuedConnection);
}

SaveProgress::Runner SavingNote::Runner() {
    return [this](const std::function<void()>& work) { Run(work); };
}

void SavingNote::Run(const std::function<void()>& work) {
    if (!window_) {
        work();
        return;
    }
    std::shared_ptr<Work> task;
    bool started = false;
    try {
        task = std::make_shared<Work>();
        task->work = &work;
        // Until the saves have ended: a key pressed while one save waits
        // may be let go while the next one does.
        if (!shutOut_)
            shutOut_ = std::make_unique<InputShutOut>();
        // The end only has to wake the wait below.
        job_.Start(task, &context_, [] {});
        started = true;
    } catch (const std::bad_alloc&) {
    }
    if (!started) {
        job_.Take();
        // No room to wait with the window: the work runs here (unless it
        // ran already, as it does where no thread can be had), the window
        // as it is meanwhile.
        if (task == nullptr || !task->ended.load(std::memory_order_acquire)) {
            work();
            return;
        }
    } else {
        if (!note_)
            due_.start(moment_);
        if (!blind_) {
            try {
                while (!task->ended.load(std::memory_order_acquire))
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            } catch (...) {
                // Nothing leaves before the work has ended: memory ran
                // short on this thread. The rest is waited for without the
                // event loop, as are the later runs.
                blind_ = true;
            }
        }
        due_.stop();
        // Ordered after everything the work wrote.
        job_.Take();
    }
    if (task->failed)
        std::rethrow_exception(task->failed);
}

void SavingNote::Finish() {
    job_.Wait();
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
    const QString text = TextFor(step_);
    note_->setText(text);
    note_->setAccessibleName(text);
    ReaderNotice::Tell(note_);
    note_->move((window_->width() - note_->width()) / 2, (window_->height() - note_->height()) / 2);
    note_->show();
    note_->raise();
}

} // namespace Shell
