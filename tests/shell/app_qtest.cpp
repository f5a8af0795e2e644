// The application object itself: one QApplication per process, so this
// test has a main of its own that builds it.
#include <QTest>
#include <QTimer>

#include <stdexcept>

#include "qt_test_env.h"
#include "shell/app.h"
#include "shell/messages.h"

namespace {

// Keeps every text passed to Show in order instead of displaying it, so tests can compare the
// whole list.
class RecordingMessages final : public Shell::Messages {
  public:
    QStringList shown;
    void Show(const QString& text) override { shown << text; }
};

// A User event makes event() throw, and a User + 1 event is counted. The count shows the same
// object still handles events after its handler has thrown.
class Throwing final : public QObject {
  public:
    int handled = 0;

  protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            throw std::runtime_error("the handler failed");
        }
        if (event->type() == QEvent::Type(QEvent::User + 1)) {
            ++handled;
            return true;
        }
        return QObject::event(event);
    }
};

} // namespace

class AppTest : public QObject {
    Q_OBJECT

  public:
    // Installs the recording messages into the app. The app is built in main() before this object
    // and outlives it.
    explicit AppTest(Shell::App& app) : app_(app) { app_.SetMessages(&messages_); }

  private slots:
    // Runs before each test slot, so each test starts with no recorded messages.
    void init() { messages_.shown.clear(); }

    void versionData() {
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral("5.0.2"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Orvane-Q7N Classic"));
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("OrvaneSoftware"));
    }

    void anEscapedErrorIsShownAfterTheHandlerAndTheApplicationRunsOn() {
        Throwing target;
        QEvent failing(QEvent::User);
        QCoreApplication::sendEvent(&target, &failing);
        QVERIFY(messages_.shown.isEmpty()); // never inside the failing handler
        // QTRY_COMPARE keeps running the event loop until the message arrives. The message text is
        // the exception's type, a blank line, then what().
        QTRY_COMPARE(messages_.shown, QStringList{"std::runtime_error\n\nthe handler failed"});
        QEvent fine(QEvent::Type(QEvent::User + 1));
        QCoreApplication::sendEvent(&target, &fine);
        QCOMPARE(target.handled, 1);
    }

    void anErrorInATimerIsCaughtToo() {
        bool after = false;
        // A thrown int is not a std::exception, so the message starts with "Unknown error". The
        // later timer firing proves the loop keeps running.
        QTimer::singleShot(0, this, [] { throw 42; });
        QTimer::singleShot(5, this, [&after] { after = true; });
        QTRY_VERIFY(after);
        QTRY_COMPARE(messages_.shown.size(), 1);
        QVERIFY(messages_.shown[0].startsWith("Unknown error\n\n"));
    }

  private:
    Shell::App& app_;
    RecordingMessages messages_;
};

int main(int argc, char** argv) {
    TestEnv::Prepare();
    // The one QApplication of this process, built after TestEnv::Prepare() and before the test
    // object that references it.
    Shell::App app(argc, argv);
    AppTest test(app);
    return QTest::qExec(&test, argc, argv);
}

#include "app_qtest.moc"
