// The main window at a device pixel ratio of 1.5 (QT_SCALE_FACTOR), where a
// window system answers a size asked for with one rounded a pixel off: such
// an answer is the layout's own and never a new scale, so showing and hiding
// the panels leaves the scale as it was. The ratio is set in main() before
// the application exists, so this test is a binary of its own.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cstdlib>
#include <memory>

#include "engine/global_variables.h"
#include "qt_test_env.h"
#include "shell/app_events.h"
#include "shell/front_end.h"
#include "shell/main_window.h"
#include "shell/messages.h"
#include "started_shell.h"

namespace {

using StartedShell::DataFolder;

} // namespace

class FractionalRatioTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { QVERIFY(StartedShell::ClearData()); }

    void cleanup() { events_.reset(); }

    void showingAndHidingPanelsNeverChangesTheScale() {
        Start(R"({"WScale":0.3})");
        Shell::MainWindow* window = events_->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->devicePixelRatioF(), 1.5);
        for (const char* item : {"mViewTape", "mViewMem", "mViewTape", "mViewMem"}) {
            Item(item)->trigger();
            // Answered a pixel short each way, as the window system rounds.
            window->resize(window->size() - QSize(1, 1));
            QCoreApplication::processEvents();
            QCOMPARE(Global_Variables::scrScale, 0.3);
        }
        events_->SaveBeforeQuit();
        QFile file(DataFolder() + QStringLiteral("/Settings.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains(R"("WScale":0.3,)"));
    }

    void aResizeByHandStillSetsTheScale() {
        Start(R"({"WScale":0.3})");
        Shell::MainWindow* window = events_->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const int menu = window->height() - window->ContentSize().height();
        window->resize(960, 560 + menu);
        QCoreApplication::processEvents();
        QCOMPARE(Global_Variables::scrScale, 0.4);
        QCOMPARE(window->ContentSize(), QSize(960, 560));
    }

    // A window answered a pixel short of the layout it was sized for shows
    // the whole layout still: no scroll bar where the layout fits.
    void aWindowAPixelShortShowsNoScrollBar_data() {
        QTest::addColumn<QByteArray>("settings");
        QTest::newRow("the calculator alone") << QByteArray(R"({"WScale":0.3})");
        QTest::newRow("the tape") << QByteArray(R"({"WScale":0.3,"WTape":true})");
        QTest::newRow("the memory panel") << QByteArray(R"({"WScale":0.3,"WStkFin":true})");
        QTest::newRow("both panels") << QByteArray(R"({"WScale":0.3,"WTape":true,"WStkFin":true})");
    }

    void aWindowAPixelShortShowsNoScrollBar() {
        QFETCH(QByteArray, settings);
        Start(settings);
        Shell::MainWindow* window = events_->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        auto* scroller = window->findChild<QScrollArea*>(QStringLiteral("scroller"));
        QVERIFY(scroller != nullptr);
        for (const QSize& shorter : {QSize(1, 0), QSize(0, 1), QSize(1, 1)}) {
            window->resize(window->size() - shorter);
            QCoreApplication::processEvents();
            QVERIFY(!scroller->horizontalScrollBar()->isVisible());
            QVERIFY(!scroller->verticalScrollBar()->isVisible());
            window->resize(window->size() + shorter);
            QCoreApplication::processEvents();
        }
    }

  private:
    void Start(const QByteArray& settings) {
        QVERIFY(StartedShell::WriteSettings(settings));
        events_ = StartedShell::Open(messages_);
    }

    QAction* Item(const char* name) const { return StartedShell::Item(*events_, name); }

    StartedShell::RecordingMessages messages_;
    std::unique_ptr<Shell::AppEvents> events_;
};

int main(int argc, char** argv) {
    TestEnv::Prepare();
    setenv("QT_SCALE_FACTOR", "1.5", 1);
    // A screen of 1920 x 1200 device pixels (1280 x 800 at the ratio), with
    // room for the window and both panels; its windows get a frame.
    TestEnv::UseScreens({{"wide", 0, 0, 1920, 1200}});
    QApplication app(argc, argv);
    FractionalRatioTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "fractional_ratio_qtest.moc"
