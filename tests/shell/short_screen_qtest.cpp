// The About window on screens too small for it: 1024 x 600 pixels at twice
// the pixels (QT_SCALE_FACTOR=2), 512 x 300 for the program, and 800 x 600
// at its right, 400 x 300; their windows get a frame of 2 pixels a side
// once they are shown, as a window manager frames them. The About window
// comes down to the room the screen leaves and lies whole on it, Close and
// both links with it. The ratio and the screens are set in main() before
// the application exists, so this test is a binary of its own.
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <memory>

#include "qt_test_env.h"
#include "shell/about_window.h"
#include "shell/app_events.h"
#include "shell/main_window.h"
#include "shell/messages.h"
#include "started_shell.h"

namespace {

const QRect kShort(0, 0, 512, 300);
const QRect kSmaller(1024, 0, 400, 300);

// `inner` lies whole in `outer`, with as much room above it as below, to a
// pixel: the links stand in the middle of their group.
bool InTheMiddleOf(const QRect& inner, const QRect& outer) {
    return outer.contains(inner) &&
           std::abs((inner.top() - outer.top()) - (outer.bottom() - inner.bottom())) <= 1;
}

QRect OnScreen(const QWidget* widget) {
    return {widget->mapToGlobal(QPoint(0, 0)), widget->size()};
}

} // namespace

class ShortScreenTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { QVERIFY(StartedShell::ClearData()); }

    void cleanup() { events_.reset(); }

    // As File > About opens it on each screen: no larger than the room the
    // screen leaves beside the frame, whole on the screen, Close inside it.
    void theAboutWindowLiesWholeOnTheScreen_data() {
        QTest::addColumn<QRect>("screen");
        QTest::newRow("512 x 300: as high as the room") << kShort;
        QTest::newRow("400 x 300: as wide and as high as the room") << kSmaller;
    }

    void theAboutWindowLiesWholeOnTheScreen() {
        QFETCH(QRect, screen);
        QVERIFY(StartedShell::WriteSettings(R"({"WScale":0.25})"));
        events_ = StartedShell::Open(messages_);
        Shell::MainWindow* window = events_->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->move(screen.topLeft() + QPoint(10, 10));
        QTRY_VERIFY(screen.contains(window->frameGeometry().center()));
        events_->_mFileAbout_Action();
        Shell::WAbout* about = events_->aboutWindow();
        QVERIFY(about != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QTRY_VERIFY(!about->windowHandle()->frameMargins().isNull());
        // The calculator's frame, as the platform gives it: the About
        // window gets the same.
        const QMargins frame = window->windowHandle()->frameMargins();
        QVERIFY(!frame.isNull());
        const QSize room = screen.size().shrunkBy(frame);
        QCOMPARE(about->size(), QSize(std::min(450, room.width()), std::min(310, room.height())));
        QTRY_VERIFY2(screen.contains(about->frameGeometry()),
                     qPrintable(StartedShell::FrameText(about->frameGeometry())));
        const QRect close = OnScreen(about->buClose());
        QVERIFY2(about->geometry().contains(close), qPrintable(StartedShell::FrameText(close)));
        for (QLabel* link : {about->urlHome2(), about->MailSupport()}) {
            QVERIFY2(about->grLinks()->rect().contains(link->geometry()), qPrintable(link->text()));
        }
    }

    // The size is the room where the room is smaller than the window, never
    // less than the least size; the rest follows the edges: the title and
    // the group 20 in from either side, Close 20 in from the right and 10
    // above the bottom edge, the group from 60 down to 15 above Close, the
    // two links, 34 apart, in its middle, and every text whole on its line.
    void theWindowComesDownToTheRoom_data() {
        QTest::addColumn<QSize>("room");
        QTest::addColumn<QSize>("size");
        QTest::newRow("a room that holds it: its own 450 x 310") << QSize(600, 400) << QSize(450, 310);
        QTest::newRow("a room a little short: the room's height") << QSize(600, 287) << QSize(450, 287);
        QTest::newRow("a room too short for the links: 185 high") << QSize(600, 120) << QSize(450, 185);
        QTest::newRow("a narrow room: the room's width") << QSize(398, 400) << QSize(398, 310);
        QTest::newRow("narrow and short: the room") << QSize(398, 287) << QSize(398, 287);
        QTest::newRow("too narrow for the links: 300 wide") << QSize(200, 400) << QSize(300, 310);
    }

    void theWindowComesDownToTheRoom() {
        QFETCH(QSize, room);
        QFETCH(QSize, size);
        auto about = std::make_unique<Shell::WAbout>();
        about->FitToRoom(room);
        QCOMPARE(about->size(), size);
        QCOMPARE(about->minimumSize(), about->maximumSize());
        const int width = size.width();
        const int height = size.height();
        QCOMPARE(about->buClose()->geometry(), QRect(width - 100, height - 35, 80, 25));
        QCOMPARE(about->grLinks()->geometry(), QRect(20, 60, width - 40, height - 110));
        QCOMPARE(about->lbTitle()->geometry(), QRect(20, 10, width - 40, 43));
        const QRect links = about->urlHome2()->geometry().united(about->MailSupport()->geometry());
        QCOMPARE(links.height(), 34 + 25);
        QVERIFY2(InTheMiddleOf(links, about->grLinks()->rect()), qPrintable(StartedShell::FrameText(links)));
        for (QLabel* label : {about->lbTitle(), about->urlHome2(), about->MailSupport()}) {
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->contentsRect().width(),
                     qPrintable(label->text()));
        }
    }

  private:
    StartedShell::RecordingMessages messages_;
    std::unique_ptr<Shell::AppEvents> events_;
};

int main(int argc, char** argv) {
    TestEnv::Prepare();
    setenv("QT_SCALE_FACTOR", "2", 1);
    TestEnv::UseScreens({{"short", 0, 0, 1024, 600}, {"smaller", 1024, 0, 800, 600}});
    QApplication app(argc, argv);
    if (QGuiApplication::primaryScreen()->availableGeometry() != kShort ||
        QGuiApplication::screens().constLast()->availableGeometry() != kSmaller) {
        qCritical("the offscreen screens are not 512 x 300 and 400 x 300 at twice the pixels");
        return 1;
    }
    ShortScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "short_screen_qtest.moc"
