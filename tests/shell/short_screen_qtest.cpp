// The About window and the boxes on screens too small for them: 1024 x 600
// pixels at twice the pixels (QT_SCALE_FACTOR=2), 512 x 300 for the
// program, and 800 x 600 at its right, 400 x 300; their windows get a frame
// of 2 pixels a side once they are shown, as a window manager frames them.
// The About window comes down to the room the screen leaves and lies whole
// on it, Close and both links with it; the question of a start on a folder
// another computer uses shows whole, its buttons in reach, in the middle of
// the screen the calculator opens on. The ratio and the screens are set in
// main() before the application exists, so this test is a binary of its
// own.
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>

#include "qt_test_env.h"
#include "shell/about_window.h"
#include "shell/app_events.h"
#include "shell/main_window.h"
#include "shell/messages.h"
#include "shell/single_copy.h"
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

// `inner` as far from `outer`'s left as from its right, and from its top as
// from its bottom, to a pixel.
bool CentredIn(const QRect& inner, const QRect& outer) {
    return std::abs((inner.left() - outer.left()) - (outer.right() - inner.right())) <= 1 &&
           std::abs((inner.top() - outer.top()) - (outer.bottom() - inner.bottom())) <= 1;
}

QRect OnScreen(const QWidget* widget) {
    return {widget->mapToGlobal(QPoint(0, 0)), widget->size()};
}

// What the question box was once framed, answered with its stop button.
struct SeenBox {
    QRect frame;
    QSize size;
    QList<QRect> buttons;
    QString shown;  // the text it shows
    QString spoken; // the text a reader gets
};

// Watches for the next message box, and once it is shown and framed keeps
// what it was and answers it as its Escape key does.
class BoxWatch final : public QObject {
  public:
    BoxWatch() {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, &BoxWatch::Look);
        timer_.start();
    }
    const std::optional<SeenBox>& Seen() const { return seen_; }

  private:
    void Look() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (box == nullptr || !box->isVisible()) {
                continue;
            }
            const QWindow* handle = box->windowHandle();
            if (handle == nullptr || !handle->isExposed() || handle->frameMargins().isNull()) {
                return;
            }
            SeenBox seen{box->frameGeometry(), box->size(), {}, {}, {}};
            for (QAbstractButton* button : box->buttons()) {
                seen.buttons << OnScreen(button);
            }
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            if (label != nullptr) {
                seen.shown = label->text();
                seen.spoken = QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name);
            }
            seen_ = seen;
            timer_.stop();
            box->escapeButton()->click();
            return;
        }
    }

    QTimer timer_;
    std::optional<SeenBox> seen_;
};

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

    // Asked before there is a window, with the data folder deep in a long
    // home folder: the box is as wide as a long text reads well, shows its
    // text and both its buttons whole, and its frame stands in the middle of
    // the main screen, where the calculator opens, not where the pointer is.
    void theStartAnywayQuestionLiesWholeInTheMiddle() {
        QCursor::setPos(kSmaller.center());
        const QString folder = FolderIn("alexandra");
        std::optional<SeenBox> seen = AskAboutTheLock(folder);
        QVERIFY(seen.has_value());
        QVERIFY2(kShort.contains(seen->frame), qPrintable(StartedShell::FrameText(seen->frame)));
        QVERIFY2(CentredIn(seen->frame, kShort), qPrintable(StartedShell::FrameText(seen->frame)));
        QVERIFY2(seen->size.width() >= 500, qPrintable(StartedShell::FrameText(seen->frame)));
        QCOMPARE(seen->buttons.size(), 2);
        for (const QRect& button : seen->buttons) {
            QVERIFY2(seen->frame.contains(button), qPrintable(StartedShell::FrameText(button)));
        }
        QVERIFY(seen->spoken.isEmpty() || seen->spoken == seen->shown);
        QVERIFY2(seen->shown.contains(QDir::toNativeSeparators(folder)), qPrintable(seen->shown));
    }

    // Over the calculator on the 400 x 300 screen, with the data folder
    // deep in folders of the user's own, the whole text is too high even
    // as wide as the screen's room: its paths are shortened in their
    // middle, which a reader is still told whole.
    void onAScreenTooSmallItsPathsAreShortened() {
        QVERIFY(StartedShell::WriteSettings(R"({"WScale":0.25})"));
        events_ = StartedShell::Open(messages_);
        Shell::MainWindow* window = events_->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->move(kSmaller.topLeft() + QPoint(10, 10));
        QTRY_VERIFY(kSmaller.contains(window->frameGeometry().center()));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        const QString folder =
            FolderIn("alexandra.montgomery-whitfield/Documents/Household accounts/2024/Calculator data/"
                     "Copied from the old laptop/Restored after the move/Copied again from the backup disk/"
                     "Restored a second time/Still in use");
        std::optional<SeenBox> seen = AskAboutTheLock(folder);
        QVERIFY(seen.has_value());
        QVERIFY2(kSmaller.contains(seen->frame), qPrintable(StartedShell::FrameText(seen->frame)));
        for (const QRect& button : seen->buttons) {
            QVERIFY2(kSmaller.contains(button), qPrintable(StartedShell::FrameText(button)));
        }
        const QString path = QDir::toNativeSeparators(folder);
        QVERIFY2(!seen->shown.contains(path), qPrintable(seen->shown));
        QVERIFY2(seen->shown.contains(QStringLiteral("/…/")), qPrintable(seen->shown));
        QVERIFY2(seen->spoken.contains(path), qPrintable(seen->spoken));
        QVERIFY2(seen->spoken.contains(path + QStringLiteral("/Running.lock")), qPrintable(seen->spoken));
    }

  private:
    // The data folder in a home folder `home`.
    static QString FolderIn(const char* home) {
        const QString folder = QString::fromLocal8Bit(std::getenv("XDG_DATA_HOME")) +
                               QStringLiteral("/home/") + QString::fromLatin1(home) +
                               QStringLiteral("/.local/share/OrvaneSoftware/Orvane-Q7N Classic");
        QDir().mkpath(folder);
        return folder;
    }

    // Claims `folder`, whose lock names another computer: the start asks
    // whether to start anyway, and is answered no.
    static std::optional<SeenBox> AskAboutTheLock(const QString& folder) {
        QFile lock(folder + QStringLiteral("/Running.lock"));
        if (!lock.open(QIODevice::WriteOnly)) {
            return std::nullopt;
        }
        lock.write("4242\nq7n-classic\nfaraway-host\nabcdef0123456789\n0000\n");
        lock.close();
        Shell::SingleCopy single(folder);
        Shell::BoxMessages boxes;
        BoxWatch watch;
        const std::optional<int> code = Shell::ClaimFolder(single, boxes);
        if (code != std::optional<int>(1)) {
            return std::nullopt;
        }
        return watch.Seen();
    }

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
