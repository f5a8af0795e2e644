// The About window on a screen too short for it: 1024 x 600 pixels at twice
// the pixels (QT_SCALE_FACTOR=2), 512 x 300 for the program, less than the
// window's 310 with the frame the platform puts around it once it is shown,
// as a window manager frames it. The window comes down to the room the screen
// leaves and lies whole on it, Close and both links with it. The ratio
// and the screen are set in main() before the application exists, so this
// test is a binary of its own.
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

const QRect kScreen(0, 0, 512, 300);

// `inner` lies whole in `outer`, with as much room above it as below, to a
// pixel: the links stand in the middle of their group.
bool InTheMiddleOf(const QRect& inner, const QRect& outer) {
    return outer.contains(inner) &&
           std::abs((inner.top() - outer.top()) - (outer.bottom() - inner.bottom())) <= 1;
}

} // namespace

class ShortScreenTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { QVERIFY(StartedShell::ClearData()); }

    void cleanup() { events_.reset(); }

    // As File > About opens it: 300 less the frame's top and bottom high,
    // whole on the screen, Close inside it above the bottom edge.
    void theAboutWindowLiesWholeOnTheScreen() {
        QVERIFY(StartedShell::WriteSettings(R"({"WScale":0.25})"));
        events_ = StartedShell::Open(messages_);
        QVERIFY(QTest::qWaitForWindowExposed(events_->mainWindow()));
        events_->_mFileAbout_Action();
        Shell::WAbout* about = events_->aboutWindow();
        QVERIFY(about != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(about));
        QTRY_VERIFY(!about->windowHandle()->frameMargins().isNull());
        // The calculator's frame, as the platform gives it: the About
        // window gets the same.
        const QMargins frame = events_->mainWindow()->windowHandle()->frameMargins();
        QVERIFY(!frame.isNull());
        QCOMPARE(about->size(), QSize(450, kScreen.height() - frame.top() - frame.bottom()));
        QTRY_VERIFY2(kScreen.contains(about->frameGeometry()),
                     qPrintable(StartedShell::FrameText(about->frameGeometry())));
        const QRect close(about->buClose()->mapToGlobal(QPoint(0, 0)), about->buClose()->size());
        QVERIFY2(about->geometry().contains(close), qPrintable(StartedShell::FrameText(close)));
        for (QLabel* link : {about->urlHome2(), about->MailSupport()}) {
            QVERIFY2(about->grLinks()->rect().contains(link->geometry()), qPrintable(link->text()));
        }
    }

    // The height is the room where the room is shorter than the window,
    // never less than the least height; the rest stays in place: Close 10
    // above the bottom edge, the group from 60 down to 15 above Close, and
    // the two links, 34 apart, in its middle.
    void theWindowComesDownToTheRoom_data() {
        QTest::addColumn<int>("room");
        QTest::addColumn<int>("height");
        QTest::newRow("a room that holds it: its own 310") << 400 << 310;
        QTest::newRow("a room a little short: the room") << 287 << 287;
        QTest::newRow("a room too short for the links: 185") << 120 << 185;
    }

    void theWindowComesDownToTheRoom() {
        QFETCH(int, room);
        QFETCH(int, height);
        auto about = std::make_unique<Shell::WAbout>();
        about->FitHeight(room);
        QCOMPARE(about->size(), QSize(450, height));
        QCOMPARE(about->minimumSize(), about->maximumSize());
        QCOMPARE(about->buClose()->geometry(), QRect(350, height - 35, 80, 25));
        QCOMPARE(about->grLinks()->geometry(), QRect(20, 60, 410, height - 110));
        const QRect links = about->urlHome2()->geometry().united(about->MailSupport()->geometry());
        QCOMPARE(links.height(), 34 + 25);
        QVERIFY2(InTheMiddleOf(links, about->grLinks()->rect()), qPrintable(StartedShell::FrameText(links)));
    }

  private:
    StartedShell::RecordingMessages messages_;
    std::unique_ptr<Shell::AppEvents> events_;
};

int main(int argc, char** argv) {
    TestEnv::Prepare();
    setenv("QT_SCALE_FACTOR", "2", 1);
    TestEnv::UseScreens({{"short", 0, 0, 1024, 600}});
    QApplication app(argc, argv);
    if (QGuiApplication::primaryScreen()->availableGeometry() != kScreen) {
        qCritical("the offscreen screen is not 512 x 300 at twice the pixels");
        return 1;
    }
    ShortScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "short_screen_qtest.moc"
