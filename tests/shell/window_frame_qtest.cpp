// The main window on a 1600 x 1000 screen whose windows get their frame only
// once they are shown, as a window manager frames them: restored panels and
// later layouts keep the window, frame included, on the screen. The screen
// is the offscreen platform's, set up in main() before the application
// exists, so this test is a binary of its own.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScreen>
#include <QTest>

#include <memory>

#include "qt_test_env.h"
#include "shell/app_events.h"
#include "shell/front_end.h"
#include "shell/main_window.h"
#include "shell/messages.h"
#include "started_shell.h"

namespace {

using StartedShell::DataFolder;

} // namespace

class WindowFrameTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { QVERIFY(StartedShell::ClearData()); }

    void cleanup() { events_.reset(); }

    void restoredPanelsKeepTheFrameOnTheScreen_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QSize>("content");
        // The window opens with its frame centred round the calculator area
        // alone; the panels then grow it to the right and downward. The
        // frame adds 2 a side: the calculator's 720 at 0.3 framed 724 wide
        // starts (1600 - 724) / 2 = 438 from the left.
        QTest::addColumn<int>("frameLeft");
        QTest::addColumn<int>("frameBottom"); // 0: not pushed to the screen's bottom
        QTest::newRow("scale 0.3 and the memory panel: moved up to the bottom edge")
            << QByteArray(R"({"WScale":0.3,"WTape":false,"WStkFin":true})") << QSize(720, 720) << 438 << 1000;
        QTest::newRow("Medium Size and both panels: moved up to the bottom edge")
            << QByteArray(R"({"WScale":0.4,"WTape":true,"WStkFin":true})") << QSize(1210, 860) << 318 << 1000;
        QTest::newRow("Large Size and the tape: moved left to the right edge")
            << QByteArray(R"({"WScale":0.5,"WTape":true})") << QSize(1450, 700) << 1600 - 1454 << 0;
        QTest::newRow("the calculator alone: centred, not moved")
            << QByteArray(R"({"WScale":0.3})") << QSize(720, 420) << 438 << 0;
    }

    void restoredPanelsKeepTheFrameOnTheScreen() {
        QFETCH(QByteArray, settings);
        QFETCH(QSize, content);
        QFETCH(int, frameLeft);
        QFETCH(int, frameBottom);
        Start(settings);
        Shell::MainWindow* window = events_->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QRect frame = window->frameGeometry();
        QCOMPARE(frame.size(), window->size() + QSize(4, 4)); // framed
        QVERIFY2(Screen().contains(frame), qPrintable(Text(frame)));
        QCOMPARE(window->ContentSize(), content); // never resized
        QCOMPARE(frame.left(), frameLeft);        // moved no more than it must
        if (frameBottom != 0) {
            QCOMPARE(frame.bottom() + 1, frameBottom);
        } else {
            // The frame, framed only once shown, as far from the top as from
            // the bottom, the odd pixel below.
            const int above = frame.top() - Screen().top();
            const int below = Screen().bottom() - frame.bottom();
            QVERIFY2(below - above == 0 || below - above == 1, qPrintable(Text(frame)));
        }
    }

    // A window the user has put partly off the screen stays there until the
    // next layout.
    void aMoveByTheUserHoldsUntilTheNextLayout() {
        Start(R"({"WScale":0.3,"WStkFin":true})");
        Shell::MainWindow* window = events_->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QPoint put = window->pos() + QPoint(300, 200);
        window->move(put);
        QCoreApplication::processEvents(); // the move reaches the window system and comes back
        QCOMPARE(window->pos(), put);
        window->hide(); // shown and exposed again: still not pulled back
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->pos(), put);
        Item("mViewTape")->trigger();
        QVERIFY2(Screen().contains(window->frameGeometry()), qPrintable(Text(window->frameGeometry())));
        QCOMPARE(window->frameGeometry().bottom() + 1, 1000);
    }

  private:
    void Start(const QByteArray& settings) {
        QVERIFY(StartedShell::WriteSettings(settings));
        events_ = StartedShell::Open(messages_);
    }

    QAction* Item(const char* name) const { return StartedShell::Item(*events_, name); }

    static QRect Screen() { return StartedShell::AvailableArea(); }
    static QString Text(const QRect& r) { return StartedShell::FrameText(r); }

    StartedShell::RecordingMessages messages_;
    std::unique_ptr<Shell::AppEvents> events_;
};

int main(int argc, char** argv) {
    TestEnv::Prepare();
    TestEnv::UseScreens({{"wide", 0, 0, 1600, 1000}});
    QApplication app(argc, argv);
    if (QGuiApplication::primaryScreen()->availableGeometry() != QRect(0, 0, 1600, 1000)) {
        qCritical("the offscreen screen is not 1600 x 1000");
        return 1;
    }
    WindowFrameTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_frame_qtest.moc"
