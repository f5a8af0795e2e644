// The calculator on a 640 x 360 screen (1280 x 720 at twice the pixels) with
// a 1600 x 1000 screen at its right and the pointer there: every box and
// dialog belongs to the window it was asked for from, and opens over it,
// whole, on that window's screen; windows left on no screen come back. The
// windows get a frame of 2 pixels a side once they are shown, as a window
// manager frames them. The screens are the offscreen platform's, set up in
// main() before the application exists, so this test is a binary of its
// own.
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <map>
#include <memory>

#include "engine/global_variables.h"
#include "memory_files/file_actions.h"
#include "memory_files/wfiledata.h"
#include "qt_test_env.h"
#include "services/system_services.h"
#include "settings/settings_host.h"
#include "settings/settings_window.h"
#include "shell/about_window.h"
#include "shell/app_events.h"
#include "shell/front_end.h"
#include "shell/main_window.h"
#include "shell/messages.h"
#include "started_shell.h"
#include "toolkit/resources.h"

namespace {

const QRect kMain(0, 0, 640, 360);
const QRect kSide(640, 0, 1600, 1000);

// What a box or dialog was when it showed, once framed.
struct Seen {
    QPointer<QWidget> parent;
    QRect frame;
    QSize size;
    QString what;
};

// Answers the next box or file dialog that shows (Cancel, or Ok for a box),
// once it is framed, and keeps what it was. A modal one runs an event loop
// of its own, in which the timer goes on.
class Answerer final : public QObject {
  public:
    explicit Answerer(Seen& seen) : seen_(seen) {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, &Answerer::Look);
        timer_.start();
    }
    bool Answered() const { return answered_; }

  private:
    void Look() {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(window);
            if (dialog == nullptr || !dialog->isVisible() ||
                (qobject_cast<QMessageBox*>(dialog) == nullptr &&
                 qobject_cast<QFileDialog*>(dialog) == nullptr)) {
                continue;
            }
            const QWindow* handle = dialog->windowHandle();
            if (handle == nullptr || !handle->isExposed() || handle->frameMargins().isNull()) {
                return; // not framed yet
            }
            seen_.parent = dialog->parentWidget();
            seen_.frame = dialog->frameGeometry();
            seen_.size = dialog->size();
            if (const auto* box = qobject_cast<QMessageBox*>(dialog)) {
                seen_.what = box->text();
            } else {
                seen_.what = dialog->metaObject()->className();
            }
            timer_.stop();
            answered_ = true;
            dialog->reject();
            dialog->close();
            return;
        }
    }

    Seen& seen_;
    QTimer timer_;
    bool answered_ = false;
};

QString Text(const QRect& r) {
    return StartedShell::FrameText(r);
}

} // namespace

class DialogsOnScreenTest : public QObject {
    Q_OBJECT

  private slots:
    void init() {
        QVERIFY(StartedShell::ClearData());
        QVERIFY(StartedShell::WriteSettings(R"({"WScale":0.25})"));
        events_ = StartedShell::Open(messages_, &hosted_);
        window_ = events_->mainWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window_));
        window_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window_));
        // The pointer on the other screen: a box without an owner opens
        // where the pointer is.
        QCursor::setPos(kSide.center());
    }

    void cleanup() { events_.reset(); }

    // The open and save dialogs ask for more than the small screen has:
    // they are made smaller, and lie whole on it with their frames.
    void theFileDialogsLieWholeOnTheCalculatorsScreen() {
        Seen open;
        {
            Answerer answer(open);
            events_->_mFileLoad_Action();
            QTRY_VERIFY(answer.Answered());
        }
        QCOMPARE(open.parent.data(), window_.data());
        QVERIFY2(kMain.contains(open.frame), qPrintable(Text(open.frame)));
        QCOMPARE(open.frame.height(), kMain.height()); // cut to the screen's height

        events_->_mFileSave_Action();
        QPointer<WFileData> data = WFileData::Current();
        QVERIFY(data != nullptr);
        QCOMPARE(data->parentWidget(), window_.data());
        QVERIFY(QTest::qWaitForWindowExposed(data));
        Seen save;
        {
            Answerer answer(save);
            data->buOk()->click();
            QTRY_VERIFY(answer.Answered());
        }
        QCOMPARE(save.parent.data(), static_cast<QWidget*>(data.data()));
        QVERIFY2(kMain.contains(save.frame), qPrintable(Text(save.frame)));
        QCOMPARE(save.frame.height(), kMain.height());
        QTRY_VERIFY(data == nullptr); // a cancelled save closes it
    }

    // Every box the program shows has the window it was asked from as its
    // parent, the calculator while it is the active window, and opens over
    // it on its screen, not on the screen under the pointer.
    void everyBoxBelongsToTheCalculator_data() {
        QTest::addColumn<QString>("box");
        QTest::newRow("the error alert") << "alert";
        QTest::newRow("a message, waited for") << "show";
        QTest::newRow("a note, not waited for") << "tell";
        QTest::newRow("the settings window's message") << "settings";
        QTest::newRow("a memory-file message") << "file";
    }

    void everyBoxBelongsToTheCalculator() {
        QFETCH(QString, box);
        Gui::SystemServices services(Resources::Folder());
        Global_Variables::objSystem = &services;
        Shell::BoxMessages boxes;
        const std::map<QString, std::function<void()>> ask{
            {QStringLiteral("alert"), [&] { services.ShowStopAlert("ERROR: '1/X' calculation"); }},
            {QStringLiteral("show"), [&] { boxes.Show(QStringLiteral("Can't save")); }},
            {QStringLiteral("tell"), [&] { boxes.Tell(QStringLiteral("The tape is full")); }},
            {QStringLiteral("settings"), [&] { Gui::Host().ShowMessage("Key not allowed "); }},
            {QStringLiteral("file"), [&] { File_Actions::Ui().Message(window_, QStringLiteral("None")); }},
        };
        Seen seen;
        {
            Answerer answer(seen);
            ask.at(box)();
            QTRY_VERIFY(answer.Answered());
        }
        Global_Variables::objSystem = &Frontend::NullSystem();
        QCOMPARE(seen.parent.data(), window_.data());
        QVERIFY2(kMain.contains(seen.frame), qPrintable(seen.what + QLatin1Char(' ') + Text(seen.frame)));
    }

    // A message of the settings window opens over the settings window; a
    // memory-file message over the Save Data window, itself the
    // calculator's.
    void aBoxOfAnotherWindowBelongsToThatWindow() {
        Gui::SettingsWindow* settings = Gui::ShowSettingsWindow(window_);
        QVERIFY(QTest::qWaitForWindowExposed(settings));
        settings->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(settings));
        Seen fromSettings;
        {
            Answerer answer(fromSettings);
            Gui::Host().ShowMessage("Key not allowed ");
            QTRY_VERIFY(answer.Answered());
        }
        QCOMPARE(fromSettings.parent.data(), static_cast<QWidget*>(settings));
        settings->close();

        events_->_mFileSave_Action();
        QPointer<WFileData> data = WFileData::Current();
        QVERIFY(data != nullptr);
        for (QCheckBox* check :
             {data->cbStk(), data->cbFin(), data->cbRegs(), data->cbPrgm(), data->cbPref()}) {
            check->setChecked(false);
        }
        Seen none;
        {
            Answerer answer(none);
            data->buOk()->click();
            QTRY_VERIFY(answer.Answered());
        }
        QCOMPARE(none.what, QStringLiteral("At least One data type should be selected"));
        QCOMPARE(none.parent.data(), static_cast<QWidget*>(data.data()));
        QVERIFY2(kMain.contains(none.frame), qPrintable(Text(none.frame)));
        data->close();
    }

    // A screen that goes away takes no window with it: each window of the
    // program that it leaves on no screen comes to the calculator's, whole;
    // and g ON brings the settings window back, as File > Settings does.
    void windowsLeftOnNoScreenComeBack() {
        Gui::SettingsWindow* settings = Gui::ShowSettingsWindow(window_);
        events_->_mFileAbout_Action();
        events_->_mFileSave_Action();
        const QList<QPointer<QWidget>> windows{settings, events_->aboutWindow(), WFileData::Current()};
        for (QWidget* window : windows) {
            QVERIFY(QTest::qWaitForWindowExposed(window));
            window->move(kSide.topLeft() + QPoint(200, 200)); // taken to the other screen
        }
        const QRect calculator = window_->frameGeometry();
        // The side screen goes: the windows on it stand on no screen, the
        // calculator where it was.
        for (QWidget* window : windows) {
            window->move(kSide.right() + 500, 200);
        }
        emit qApp->screenRemoved(QGuiApplication::screens().constLast());
        for (QWidget* window : windows) {
            QTRY_VERIFY2(kMain.contains(window->frameGeometry()),
                         qPrintable(window->objectName() + QLatin1Char(' ') + Text(window->frameGeometry())));
        }
        QCOMPARE(window_->frameGeometry(), calculator);

        // Left on no screen while no screen went (a move by a program, a
        // screen gone unnoticed), the settings window comes back when asked for.
        settings->move(kSide.right() + 500, 200);
        StartedShell::Item(*events_, "mFileSettings")->trigger();
        QTRY_VERIFY2(kMain.contains(settings->frameGeometry()), qPrintable(Text(settings->frameGeometry())));
    }

  private:
    StartedShell::RecordingMessages messages_;
    Shell::FrontEnd* hosted_ = nullptr;
    std::unique_ptr<Shell::AppEvents> events_;
    QPointer<Shell::MainWindow> window_;
};

int main(int argc, char** argv) {
    TestEnv::Prepare();
    TestEnv::UseScreens({{"main", 0, 0, 640, 360}, {"side", 640, 0, 1600, 1000}});
    QApplication app(argc, argv);
    if (QGuiApplication::primaryScreen()->availableGeometry() != kMain) {
        qCritical("the main offscreen screen is not 640 x 360");
        return 1;
    }
    DialogsOnScreenTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "dialogs_on_screen_qtest.moc"
