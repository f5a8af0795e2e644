// What the window does while a quit's save waits on the disk: the save's
// work runs on a thread of its own while the window's event loop goes on
// with input shut out, and a note says what is saved.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <new>
#include <thread>

#include "shell/saving_note.h"

namespace {

using namespace std::chrono_literals;
using Shell::QuitSignals;
using Shell::SavingNote;

QLabel* Note(const QWidget& window) {
    return window.findChild<QLabel*>(QStringLiteral("savingNote"));
}

// Waits on another thread until `go` is set, for 20 s at most.
void WaitFor(const std::atomic<bool>& go) {
    const auto giveUp = std::chrono::steady_clock::now() + 20s;
    while (!go.load() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(1ms);
}

// A widget that counts its paints and the keys it is given.
class Canvas final : public QWidget {
  public:
    using QWidget::QWidget;
    int paints = 0;
    int presses = 0;
    int releases = 0;

  protected:
    void paintEvent(QPaintEvent*) override { ++paints; }
    void keyPressEvent(QKeyEvent*) override { ++presses; }
    void keyReleaseEvent(QKeyEvent*) override { ++releases; }
};

// While the work waits, the window's event loop runs (a timer fires, a
// widget asked to is drawn again) and the note says what is saved; a click
// and typed keys are dropped, not kept for later, but a key pressed before
// is let go. The work runs on a thread of its own; once it has ended the
// note goes and input is taken again.
TEST(SavingNote, WhileASaveWaitsTheWindowAnswersSaysWhatItSavesAndTakesNoInput) {
    QWidget window;
    window.resize(600, 400);
    auto* button = new QPushButton(QStringLiteral("Press"), &window);
    auto* field = new QLineEdit(&window);
    field->move(0, 100);
    auto* canvas = new Canvas(&window);
    canvas->setGeometry(0, 200, 50, 50);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    QTest::keyPress(canvas, Qt::Key_X);
    std::atomic<bool> done{false};
    std::thread::id ranOn;
    QString said;
    int drawn = 0;
    {
        SavingNote note(&window, 0ms);
        note.Saving(QuitSignals::Saving::Memory);
        QTimer::singleShot(0, [&] {
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::keyClicks(field, QStringLiteral("ab"));
            QTest::keyRelease(canvas, Qt::Key_X);
            QTest::keyClick(canvas, Qt::Key_Y);
            canvas->paints = 0;
            canvas->update();
        });
        QTimer::singleShot(200, [&] {
            drawn = canvas->paints;
            if (const QLabel* shown = Note(window); shown != nullptr && shown->isVisible())
                said = shown->text();
            done = true;
        });
        note.Run([&] {
            ranOn = std::this_thread::get_id();
            WaitFor(done);
        });
    }
    EXPECT_TRUE(done) << "the event loop ran while the work waited";
    EXPECT_NE(ranOn, std::this_thread::get_id());
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(said, QStringLiteral("Saving the calculator's memory…"));
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(field->text(), QString());
    EXPECT_EQ(canvas->presses, 1);
    EXPECT_EQ(canvas->releases, 1) << "the key pressed before is let go";
    EXPECT_EQ(Note(window), nullptr);

    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClicks(field, QStringLiteral("c"));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(field->text(), QStringLiteral("c"));
}

// The tape's work, waiting for another program's lock, says so from its
// own thread; the note over the window shows it, whole inside the window.
TEST(SavingNote, TheWorkSaysFromItsThreadThatItWaitsForAnotherProgram) {
    QWidget window;
    window.resize(600, 400);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    std::atomic<bool> done{false};
    QString said;
    bool fits = false;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        if (const QLabel* shown = Note(window); shown != nullptr && shown->isVisible() &&
                                                shown->text() != QStringLiteral("Saving the paper tape…")) {
            said = shown->text();
            fits = window.rect().contains(shown->geometry());
            done = true;
        }
    });
    look.start(5);
    {
        SavingNote note(&window, 0ms);
        note.Saving(QuitSignals::Saving::Tape);
        note.Run([&] {
            note.SavingFromWork(QuitSignals::Saving::TapeWaits);
            WaitFor(done);
        });
    }
    EXPECT_TRUE(said.contains(QStringLiteral("Another program holds its file"))) << said.toStdString();
    EXPECT_TRUE(fits);
}

// A save that ends within the moment shows nothing; one that fails hands
// its exception on as if it had run here; with no window to show the note
// on, the work runs in place.
TEST(SavingNote, AQuickOrFailedSaveShowsNothing) {
    QWidget window;
    window.show();
    {
        SavingNote note(&window, 60s);
        note.Saving(QuitSignals::Saving::Tape);
        note.Run([] {});
        EXPECT_THROW(note.Run([] { throw std::bad_alloc(); }), std::bad_alloc);
        EXPECT_EQ(Note(window), nullptr);
    }
    SavingNote none(nullptr, 0ms);
    std::thread::id ranOn;
    none.Run([&] { ranOn = std::this_thread::get_id(); });
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

// Memory running short on the window's thread while the work waits (here:
// as the note is made ready to show) costs the note, never the save: the
// wait goes on until the work has ended, and nothing ends the process
// meanwhile.
TEST(SavingNote, ShortMemoryWhileItWaitsNeverCutsTheWork) {
    class NoRoomForANote final : public QObject {
      protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Polish && watched->objectName() == QLatin1String("savingNote"))
                throw std::bad_alloc();
            return QObject::eventFilter(watched, event);
        }
    };
    QWidget window;
    window.resize(600, 400);
    window.show();
    NoRoomForANote noRoom;
    qApp->installEventFilter(&noRoom);
    std::atomic<bool> ended{false};
    {
        SavingNote note(&window, 0ms);
        note.Saving(QuitSignals::Saving::Tape);
        note.Run([&] {
            std::this_thread::sleep_for(300ms);
            ended = true;
        });
        EXPECT_TRUE(ended) << "returned before the work had ended";
    }
    qApp->removeEventFilter(&noRoom);
    EXPECT_EQ(Note(window), nullptr);
}

} // namespace
