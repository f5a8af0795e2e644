// The application on a 1024 x 600 screen, smaller than the main window with
// both panels and than the settings window, whose windows get a frame of 2
// pixels a side once they are shown, as a window manager frames them: every
// window lies on the screen with its frame, the calculator comes down to
// what fits and the memory panel takes the height left, and the scale the
// user chose is the one saved. A second screen of 1600 x 1000 stands at its
// right. The screens are the offscreen platform's, set up in main() before
// the application exists, so this test is a binary of its own.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <cmath>
#include <memory>

#include "engine/global_variables.h"
#include "memory_files/wfiledata.h"
#include "memory_panel/memory_container.h"
#include "qt_test_env.h"
#include "settings/settings_window.h"
#include "shell/app_events.h"
#include "shell/front_end.h"
#include "shell/main_window.h"
#include "shell/messages.h"
#include "started_shell.h"

namespace {

using StartedShell::DataFolder;

constexpr int kFrame = 2; // the offscreen platform's frame, each side

} // namespace

class SmallScreenTest : public QObject {
    Q_OBJECT

  private slots:
    void init() { QVERIFY(StartedShell::ClearData()); }

    void cleanup() { events_.reset(); }

    void theMainAndSettingsWindowsLieOnTheScreenWithBothPanels() {
        Start(R"({"WScale":0.3,"WTape":true,"WStkFin":true})");
        Shell::MainWindow* window = events_->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QTRY_VERIFY2(Screen().contains(window->frameGeometry()), qPrintable(Text(window->frameGeometry())));
        // The least scale, the tape beside the calculator, the memory panel
        // under both in the height left: 600 less the frame, the menu bar
        // and the calculator's 350.
        QCOMPARE(window->ShownScale(), 0.25);
        QCOMPARE(Global_Variables::scrScale, 0.3);
        const int menu = window->height() - window->ContentSize().height();
        QCOMPARE(hosted_->CalcPanel()->geometry(), QRect(0, 0, 600, 350));
        QCOMPARE(hosted_->TapePanel()->geometry(), QRect(600, 0, 250, 350));
        QCOMPARE(hosted_->MemoryPanel()->geometry(), QRect(0, 350, 850, 600 - 2 * kFrame - menu - 350));
        QCOMPARE(window->frameGeometry().bottom() + 1, 600);

        Gui::SettingsWindow* settings = Gui::ShowSettingsWindow(window);
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QTRY_VERIFY2(Screen().contains(settings->frameGeometry()),
                     qPrintable(Text(settings->frameGeometry())));
        // Cut to the screen's height, it scrolls to its bottom row.
        QCOMPARE(settings->height(), 600 - 2 * kFrame);
        auto* scroller = settings->findChild<QScrollArea*>();
        QVERIFY(scroller != nullptr);
        QCOMPARE(scroller->viewport()->height() + scroller->verticalScrollBar()->maximum(), 690);
        QCOMPARE(scroller->horizontalScrollBar()->maximum(), 0);
        for (QPushButton* button : {settings->buOk(), settings->buDefault()}) {
            scroller->ensureWidgetVisible(button);
            const QRect onScreen(button->mapToGlobal(QPoint(0, 0)), button->size());
            QVERIFY2(settings->geometry().contains(onScreen), qPrintable(button->text()));
        }
        settings->buOk()->click();

        // The About window and the File > Save dialog.
        events_->_mFileAbout_Action();
        QVERIFY(QTest::qWaitForWindowExposed(events_->aboutWindow()));
        QTRY_VERIFY(Screen().contains(events_->aboutWindow()->frameGeometry()));
        events_->aboutWindow()->close();
        events_->_mFileSave_Action();
        QWidget* save = WFileData::Current();
        QVERIFY(save != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(save));
        QTRY_VERIFY(Screen().contains(save->frameGeometry()));
        save->close();
    }

    // Where the screen's height limits the calculator (Large Size, 1200 x
    // 700, on 600 less the frame and the menu bar), the window is first
    // placed with its frame in the middle of the screen, as its frame is
    // once known: centred on the smaller size the frame leaves it.
    void theFirstPlacementIsCentredWhereTheHeightLimitsTheWindow() {
        Start(R"({"WScale":0.5})");
        Shell::MainWindow* window = events_->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->ShownScale() < 0.5);
        const QRect frame = window->frameGeometry();
        QCOMPARE(frame.size(), window->size() + QSize(2 * kFrame, 2 * kFrame));
        QVERIFY2(std::abs((frame.left() - Screen().left()) - (Screen().right() - frame.right())) <= 1,
                 qPrintable(Text(frame)));
        QVERIFY2(std::abs((frame.top() - Screen().top()) - (Screen().bottom() - frame.bottom())) <= 1,
                 qPrintable(Text(frame)));
    }

    // Every layout fits the window, frame included, to the screen; a layout
    // that fits is the scale's own, at its place where it fits.
    void afterEveryLayoutTheWindowLiesOnTheScreen() {
        Start(R"({"WScale":0.3})");
        Shell::MainWindow* window = events_->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const int menu = window->height() - window->ContentSize().height();
        const int room = 600 - 2 * kFrame - menu; // the content's height at most
        const auto onScreen = [&](const char* step, QSize content, double scale) {
            QTRY_VERIFY2(
                Screen().contains(window->frameGeometry()),
                qPrintable(QString::fromLatin1(step) + QLatin1Char(' ') + Text(window->frameGeometry())));
            QCOMPARE(window->ContentSize(), content);
            QCOMPARE(window->ShownScale(), scale);
        };
        onScreen("the calculator at 0.3", {720, 420}, 0.3);
        Item("mViewMem")->trigger();
        // 720 x 720 is too high, and the calculator cannot come down far
        // enough for the panel to fit whole: at its least, 600 x 350, it
        // leaves the panel the rest.
        onScreen("memory panel at 0.3", {600, room}, 0.25);
        QCOMPARE(hosted_->MemoryPanel()->height(), room - 350);
        Item("mViewMem")->trigger();
        onScreen("memory panel hidden again", {720, 420}, 0.3);
        window->move(1024 - 500, 600 - 250); // still on the main screen
        Item("mViewTape")->trigger();
        onScreen("tape panel, from near the bottom right corner", {970, 420}, 0.3);
        QCOMPARE(window->frameGeometry().right(), 1023);
        QCOMPARE(window->frameGeometry().bottom(), 599);
        Item("mViewMem")->trigger();
        onScreen("both panels at 0.3", {850, room}, 0.25);
        Item("mViewLarge")->trigger();
        onScreen("Large Size with both panels", {850, room}, 0.25);
        QCOMPARE(Global_Variables::scrScale, 0.5);
        Item("mViewTape")->trigger();
        Item("mViewMem")->trigger();
        // The calculator alone at 0.5 (1200 x 700) is wider and higher than
        // the screen: the height decides.
        const double aloneScale = double(room) / 1400;
        onScreen("Large Size alone", {int(2400 * aloneScale), int(1400 * aloneScale)}, aloneScale);
        Item("mViewMinus5")->trigger();
        QCOMPARE(Global_Variables::scrScale, aloneScale - 0.05);
        onScreen("a step down from the size shown",
                 {int(2400 * (aloneScale - 0.05)), int(1400 * (aloneScale - 0.05))}, aloneScale - 0.05);
        window->resize(600, 350 + menu);
        QCoreApplication::processEvents();
        onScreen("resized by hand", {600, 350}, 0.25);
        QCOMPARE(Global_Variables::scrScale, 0.25);
    }

    // A scale cut down to fit the screen is not saved: on a larger screen
    // the user has theirs back.
    void theScaleSavedIsTheOneTheUserChose() {
        Start(R"({"WScale":0.5,"WTape":true,"WStkFin":true})");
        Shell::MainWindow* window = events_->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->ShownScale(), 0.25);
        QVERIFY(Item("mViewLarge")->isChecked());
        Item("mViewTape")->trigger();
        Item("mViewMem")->trigger();
        QCOMPARE(Global_Variables::scrScale, 0.5);
        events_->SaveBeforeQuit();
        QFile file(DataFolder() + QStringLiteral("/Settings.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll().contains(R"("WScale":0.5,)"), "the scale chosen");
    }

    // Moved to the larger screen, the window is laid out for that one at the
    // next layout, and the settings window opens there, whole.
    void theScreenTheWindowStandsOnIsTheOneItFits() {
        Start(R"({"WScale":0.3,"WTape":true,"WStkFin":true})");
        Shell::MainWindow* window = events_->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->ShownScale(), 0.25);
        window->move(1024 + 300, 100);
        QTRY_COMPARE(window->screen()->name(), QStringLiteral("side"));
        Item("mViewTape")->trigger();
        Item("mViewTape")->trigger();
        QCOMPARE(window->ShownScale(), 0.3);
        QCOMPARE(window->ContentSize(), QSize(970, 720));
        const QRect large(1024, 0, 1600, 1000);
        QTRY_VERIFY2(large.contains(window->frameGeometry()), qPrintable(Text(window->frameGeometry())));

        Gui::SettingsWindow* settings = Gui::ShowSettingsWindow(window);
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        QCOMPARE(settings->size(), QSize(640, 690));
        QVERIFY(settings->findChild<QScrollArea*>() == nullptr);
        QTRY_VERIFY2(large.contains(settings->frameGeometry()), qPrintable(Text(settings->frameGeometry())));
        settings->close();
    }

    // Cut to the height the screen leaves, the stack and financial lists
    // show a scroll bar, and the stack list keeps X in view with the rows
    // above it that fit; on the larger screen, at the design height, both
    // show every row from the top with no bar.
    void aCutStackListKeepsXInView() {
        Start(R"({"WScale":0.3})");
        Shell::MainWindow* window = events_->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        Item("mViewTape")->trigger();
        Item("mViewMem")->trigger();
        auto* memory = qobject_cast<Gui::MemoryContainer*>(hosted_->MemoryPanel());
        QVERIFY(memory != nullptr);
        QVERIFY(memory->height() < 300);
        QTableView* stack = memory->lbStk();
        QTableView* financial = memory->lbFin();
        QTRY_VERIFY(stack->verticalScrollBar()->isVisible());
        QVERIFY(financial->verticalScrollBar()->isVisible());
        const QRect shown = stack->viewport()->rect();
        const auto rowShown = [&](int row) {
            return shown.contains(stack->visualRect(stack->model()->index(row, 1)));
        };
        QVERIFY2(rowShown(3), "X");
        QVERIFY2(rowShown(2), "Y, above X");
        // The rows start at a row's top: none is cut at the top of the list.
        QCOMPARE(stack->visualRect(stack->model()->index(stack->rowAt(0), 1)).top(), 0);
        // Nor at its bottom, in either list, as in the program and register
        // lists: a row is shown whole or not at all.
        for (QTableView* list : {stack, financial}) {
            const QRect view = list->viewport()->rect();
            for (int row = 0; row < list->model()->rowCount(); ++row) {
                const QRect cell = list->visualRect(list->model()->index(row, 1));
                QVERIFY2(!cell.intersects(view) || view.contains(cell),
                         qPrintable(list->objectName() + QStringLiteral(" row %1").arg(row)));
            }
        }

        window->move(1024 + 300, 100);
        QTRY_COMPARE(window->screen()->name(), QStringLiteral("side"));
        Item("mViewMem")->trigger();
        Item("mViewMem")->trigger();
        QCOMPARE(memory->height(), 300);
        for (QTableView* list : {stack, financial}) {
            QTRY_VERIFY(!list->verticalScrollBar()->isVisible());
            QCOMPARE(list->rowAt(0), 0);
        }
    }

    // The size commands and Maximum Size lay the window out for the screen
    // it stands on and centre it there, not on the main screen.
    void theSizeCommandsKeepTheWindowOnItsOwnScreen_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<double>("scale"); // 0: the one the item sets
        QTest::newRow("Minimum Size") << "mViewSmall" << QByteArray(R"({"WScale":0.3})") << 0.25;
        QTest::newRow("Medium Size") << "mViewMedium" << QByteArray(R"({"WScale":0.3})") << 0.4;
        QTest::newRow("Large Size with the tape")
            << "mViewLarge" << QByteArray(R"({"WScale":0.3,"WTape":true})") << 0.5;
        // The side screen's width less the frame decides: 1596 / 2400,
        // against (1000 - 4 - the menu bar) / 1400 for the height.
        QTest::newRow("Maximum Size") << "mViewFull" << QByteArray(R"({"WScale":0.3})") << 1596.0 / 2400;
    }

    void theSizeCommandsKeepTheWindowOnItsOwnScreen() {
        QFETCH(QString, item);
        QFETCH(QByteArray, settings);
        QFETCH(double, scale);
        Start(settings);
        Shell::MainWindow* window = events_->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->move(1024 + 100, 50);
        QTRY_COMPARE(window->screen()->name(), QStringLiteral("side"));
        Item(item.toLatin1().constData())->trigger();
        QCOMPARE(Global_Variables::scrScale, scale);
        QCOMPARE(window->ShownScale(), scale);
        const QRect side(1024, 0, 1600, 1000);
        const QRect frame = window->frameGeometry();
        QVERIFY2(side.contains(frame), qPrintable(Text(frame)));
        // Centred: as far from the left edge as from the right, the odd
        // pixel to the right, and so down.
        QVERIFY2(std::abs((frame.left() - side.left()) - (side.right() - frame.right())) <= 1,
                 qPrintable(Text(frame)));
        QVERIFY2(std::abs((frame.top() - side.top()) - (side.bottom() - frame.bottom())) <= 1,
                 qPrintable(Text(frame)));
    }

  private:
    void Start(const QByteArray& settings) {
        QVERIFY(StartedShell::WriteSettings(settings));
        events_ = StartedShell::Open(messages_, &hosted_);
    }

    QAction* Item(const char* name) const { return StartedShell::Item(*events_, name); }

    static QRect Screen() { return StartedShell::AvailableArea(); }
    static QString Text(const QRect& r) { return StartedShell::FrameText(r); }

    StartedShell::RecordingMessages messages_;
    Shell::FrontEnd* hosted_ = nullptr;
    std::unique_ptr<Shell::AppEvents> events_;
};

int main(int argc, char** argv) {
    TestEnv::Prepare();
    TestEnv::UseScreens({{"main", 0, 0, 1024, 600}, {"side", 1024, 0, 1600, 1000}});
    QApplication app(argc, argv);
    if (QGuiApplication::primaryScreen()->availableGeometry() != QRect(0, 0, 1024, 600)) {
        qCritical("the main offscreen screen is not 1024 x 600");
        return 1;
    }
    SmallScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "small_screen_qtest.moc"
