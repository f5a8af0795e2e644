// One running copy per data folder: a later start on the folder reaches the
// copy running there, by any path to the folder, which comes forward, and
// ends; a lock whose copy was killed is taken over at once; a copy on
// another folder runs beside it. The meeting place decides on this
// computer, also where the lock cannot be written or was removed; only a
// copy of the same user is answered or believed, and another user can
// neither stop a start nor pass for a copy; a lock this start cannot judge
// is told at once, with a way on; the running copy keeps its lock, and
// removes only its own. A start while the running copy quits waits for its
// end, also while the quitting copy's event loop is busy, and then runs; a
// signal ends a start that only asks or waits.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "shell/messages.h"
#include "shell/single_copy.h"
#include "shell/single_copy_places.h"
#include "shell/single_copy_steps.h"
#include "support/child_app.h"
#include "support/file_size_limit.h"
#include "support/rule_name.h"

namespace {

using namespace std::chrono_literals;
using Claimed = Shell::SingleCopy::Claimed;
using Reply = Shell::SingleCopy::Reply;

// The data folder the application uses under home, made.
QString MadeDataFolder(const QTemporaryDir& home) {
    const QString folder = ChildApp::DataFolder(home);
    QDir().mkpath(folder);
    return folder;
}

QString LockPath(const QString& folder) {
    return QDir(folder).filePath("Running.lock");
}

void Start(QProcess& process, const QProcessEnvironment& environment, const QString& program = Q7N_APP,
           const QStringList& arguments = {}) {
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    ASSERT_TRUE(process.waitForStarted());
}

void Start(QProcess& process, const QTemporaryDir& home) {
    Start(process, ChildApp::FreshEnvironment(home));
}

// The event loop runs while it waits: a copy in this process answers. One
// that has not ended by then is killed.
bool Ended(QProcess& process) {
    if (QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 60000)) {
        return true;
    }
    process.kill();
    process.waitForFinished();
    return false;
}

// A copy holds `folder`: its lock is there.
bool Holds(const QString& folder) {
    return QTest::qWaitFor([&] { return QFileInfo::exists(LockPath(folder)); }, 60000);
}

// `later` claims on a thread of its own while this one runs the event loop,
// as a copy answers from it.
class ClaimBeside {
  public:
    ClaimBeside(Shell::SingleCopy& later, std::chrono::milliseconds patience,
                const Shell::SingleCopy::Pause& pause = {})
        : result_(std::async(std::launch::async,
                             [&later, patience, pause] { return later.Claim(patience, pause); })) {}
    bool Done() { return result_.wait_for(0s) == std::future_status::ready; }
    // Waits for its end, the event loop running.
    Claimed Result() {
        EXPECT_TRUE(QTest::qWaitFor([this] { return Done(); }, 60000));
        return result_.get();
    }

  private:
    std::future<Claimed> result_;
};

// A user id that is not this process's: a copy made for it takes this
// process for another user.
uid_t OtherUser() {
    return ::getuid() == 65534 ? 65533 : 65534;
}

// Claims its folder for `copy`, which answers every later start that asks
// with `reply` from then on, counting them in `asked`.
void Runs(Shell::SingleCopy& copy, int& asked, Reply reply = Reply::CameForward) {
    ASSERT_EQ(copy.Claim(0ms), Claimed::First);
    copy.Serve([&asked, reply] {
        ++asked;
        return reply;
    });
}

// The socket a copy answers at, as another program calls it.
struct Address {
    sockaddr_un where{};
    socklen_t length = 0;
    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&where); }
};

Address AddressOf(const Shell::SingleCopy& copy) {
    const QByteArray path = QFile::encodeName(copy.Address());
    Address address;
    address.where.sun_family = AF_UNIX;
    std::memcpy(address.where.sun_path, path.constData(), static_cast<size_t>(path.size()));
    address.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return address;
}

// Boxes that record their texts; a question is answered `go`.
class AnsweringMessages final : public Shell::Messages {
  public:
    bool go = false;
    QStringList shown;
    QStringList asked;
    void Show(const QString& text) override { shown << text; }
    bool Ask(const QString& text, const QString&, const QString&) override {
        asked << text;
        return go;
    }
};

// A lock file as QLockFile writes it: process, program, host, machine, boot.
void WriteLock(const QString& path, const QByteArray& host, const QByteArray& machine) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("4242\nq7n-classic\n" + host + "\n" + machine + "\n0000\n");
}

// The process that the lock file at `path` names.
qint64 LockOwner(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed().toLongLong() : 0;
}

// A variable of this process's environment, put back as it was when this
// goes.
class EnvironmentVariable {
  public:
    explicit EnvironmentVariable(const char* name)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), saved_(qgetenv(name)) {}
    ~EnvironmentVariable() {
        if (had_) {
            qputenv(name_, saved_);
        } else {
            qunsetenv(name_);
        }
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;
    void Set(const QString& value) { qputenv(name_, QFile::encodeName(value)); }
    void Unset() { qunsetenv(name_); }

  private:
    const char* name_;
    bool had_;
    QByteArray saved_;
};

// A home of its own for each test, with the application's data folder made;
// the copies made in this process meet where the application started in
// the home meets them.
class SingleCopyTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        environment = ChildApp::FreshEnvironment(home);
        folder = MadeDataFolder(home);
        runtime.Set(environment.value("XDG_RUNTIME_DIR"));
    }

    QTemporaryDir home;
    QProcessEnvironment environment;
    QString folder;
    EnvironmentVariable runtime{"XDG_RUNTIME_DIR"};
};

TEST_F(SingleCopyTest, ASecondStartBringsTheRunningCopyForwardAndEnds) {
    Shell::SingleCopy running(folder);
    int cameForward = 0;
    ASSERT_NO_FATAL_FAILURE(Runs(running, cameForward));

    QProcess second;
    Start(second, home);
    ASSERT_TRUE(Ended(second));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(cameForward, 1);
    // It ended before it could read or save anything.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"Running.lock"});
}

TEST_F(SingleCopyTest, ALockWhoseCopyWasKilledIsTakenOverAtOnce) {
    QProcess killed;
    Start(killed, home);
    ASSERT_TRUE(Holds(folder));
    const auto pid = static_cast<pid_t>(killed.processId());
    ASSERT_GT(pid, 0) << "ended on its own"; // kill(0) would reach this process
    ::kill(pid, SIGKILL);
    ASSERT_TRUE(killed.waitForFinished());
    ASSERT_TRUE(QFileInfo::exists(LockPath(folder)));

    Shell::SingleCopy next(folder);
    EXPECT_EQ(next.Claim(0ms), Claimed::First);
}

TEST_F(SingleCopyTest, CopiesOnOtherDataFoldersRunSideBySide) {
    QTemporaryDir otherHome;
    ASSERT_TRUE(otherHome.isValid());
    Shell::SingleCopy running(folder);
    int cameForward = 0;
    ASSERT_NO_FATAL_FAILURE(Runs(running, cameForward));

    QProcess other;
    Start(other, otherHome);
    const QString otherFolder = MadeDataFolder(otherHome);
    ASSERT_TRUE(Holds(otherFolder));
    EXPECT_EQ(other.state(), QProcess::Running);
    // It quits as a copy of its own does: saving its state.
    other.terminate();
    ASSERT_TRUE(Ended(other));
    EXPECT_EQ(other.exitCode(), 0);
    EXPECT_TRUE(QFileInfo::exists(QDir(otherFolder).filePath("Memory.txt")));
    EXPECT_FALSE(QFileInfo::exists(LockPath(otherFolder)));
    EXPECT_EQ(cameForward, 0);
}

// A copy of this computer that holds the folder's lock but cannot be
// reached (one whose address another program took, one in another
// sandbox): a later start says so at once, and never takes the folder
// from it.
TEST_F(SingleCopyTest, ACopyThatHoldsTheFolderButDoesNotAnswerIsNeverOverruled) {
    QLockFile held(LockPath(folder));
    held.setStaleLockTime(0);
    ASSERT_TRUE(held.tryLock(0));
    Shell::SingleCopy later(folder);
    EXPECT_EQ(later.Claim(200ms), Claimed::Refused);
    EXPECT_TRUE(later.Why().contains(QStringLiteral("(process %1)").arg(QCoreApplication::applicationPid())))
        << later.Why().toStdString();
    EXPECT_TRUE(held.isLocked());
    EXPECT_EQ(LockOwner(LockPath(folder)), QCoreApplication::applicationPid());
}

// Where the lock cannot be had, the meeting place decides: of two starts,
// the first runs and the second brings it forward; neither becomes a second
// writer. A lock removed while the first runs is put back by it.
struct NoLockCase {
    const char* rule;
    std::function<void(const QString& folder)> afterFirst;
    bool lockAfter; // the first's lock stands once the second has ended
};

void PrintTo(const NoLockCase& c, std::ostream* os) {
    *os << c.rule;
}

class WithoutALock : public SingleCopyTest, public testing::WithParamInterface<NoLockCase> {};

TEST_P(WithoutALock, TheSecondStartBringsTheFirstForward) {
    // No file can grow past nothing: the lock file cannot be written, as
    // on a full disk.
    std::optional<FileSizeLimit> full;
    if (QString::fromLatin1(GetParam().rule).contains("cannot be written")) {
        full.emplace(0);
        ASSERT_TRUE(full->Holds());
    }
    Shell::SingleCopy first(folder);
    int cameForward = 0;
    ASSERT_NO_FATAL_FAILURE(Runs(first, cameForward));
    GetParam().afterFirst(folder);

    Shell::SingleCopy second(folder);
    EXPECT_EQ(ClaimBeside(second, 30s).Result(), Claimed::Forwarded);
    EXPECT_EQ(cameForward, 1);
    if (GetParam().lockAfter) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(LockPath(folder)); }, 30000));
    } else {
        EXPECT_FALSE(QFileInfo::exists(LockPath(folder))) << "the second start wrote no lock";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WithoutALock,
    testing::Values(NoLockCase{"the lock cannot be written", [](const QString&) {}, false},
                    NoLockCase{"the lock is removed while the first runs",
                               [](const QString& folder) { ASSERT_TRUE(QFile::remove(LockPath(folder))); },
                               true}),
    NamedByRule{});

// A program that holds the meeting place and answers every caller that it
// came forward, as a program of another user could.
class Squatter {
  public:
    explicit Squatter(const QString& folder) : place_(folder, ::getuid()) {
        taken_ = place_.TakeOrCall().found == Shell::MeetingPlace::Found::Taken;
        answering_ = std::thread([this] {
            while (!stop_) {
                pollfd waiting{place_.Listening(), POLLIN, 0};
                if (::poll(&waiting, 1, 20) <= 0) {
                    continue;
                }
                const int caller = ::accept(place_.Listening(), nullptr, nullptr);
                if (caller >= 0) {
                    [[maybe_unused]] const ssize_t n = ::send(caller, "came forward\n", 13, MSG_NOSIGNAL);
                    ::close(caller);
                }
            }
        });
    }
    ~Squatter() {
        stop_ = true;
        answering_.join();
    }
    Squatter(const Squatter&) = delete;
    Squatter& operator=(const Squatter&) = delete;
    bool Taken() const { return taken_; }

  private:
    Shell::MeetingPlace place_;
    bool taken_ = false;
    std::atomic<bool> stop_{false};
    std::thread answering_;
};

// Only a copy of the same user is believed: a program of another user that
// took the meeting place first never sends a later start away, and the copy
// runs on its lock, which a later start finds.
TEST_F(SingleCopyTest, AnAddressHeldByAnotherUserIsNeverBelieved) {
    // The squatter is this process; the copies are made for another user.
    const Squatter squatter(folder);
    ASSERT_TRUE(squatter.Taken());
    Shell::SingleCopy first(folder, OtherUser());
    ASSERT_EQ(first.Claim(0ms), Claimed::First);
    EXPECT_EQ(LockOwner(LockPath(folder)), QCoreApplication::applicationPid());

    Shell::SingleCopy later(folder, OtherUser());
    EXPECT_EQ(later.Claim(10s), Claimed::Refused);
    EXPECT_TRUE(later.Why().contains(QStringLiteral("another user (user id %1)").arg(::getuid())))
        << later.Why().toStdString();
}

// A caller of another user is not answered, and nothing comes forward.
TEST_F(SingleCopyTest, ACallerOfAnotherUserIsNotAnswered) {
    Shell::SingleCopy running(folder, OtherUser());
    int cameForward = 0;
    ASSERT_NO_FATAL_FAILURE(Runs(running, cameForward));
    Shell::SingleCopy later(folder);
    EXPECT_EQ(ClaimBeside(later, 300ms).Result(), Claimed::Refused);
    EXPECT_EQ(cameForward, 0);
}

// Callers that connect and send nothing cost the running copy nothing,
// however many there are: the next start is answered while they wait.
TEST_F(SingleCopyTest, SilentCallersDoNotHoldUpTheAnswer) {
    Shell::SingleCopy running(folder);
    int cameForward = 0;
    ASSERT_NO_FATAL_FAILURE(Runs(running, cameForward));
    const Address address = AddressOf(running);
    // More than the copy reads at once: the oldest are let go.
    std::vector<int> silent(12);
    for (int& fd : silent) {
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_EQ(::connect(fd, address.get(), address.length), 0);
        QCoreApplication::processEvents(); // accepted before the next one comes
    }

    Shell::SingleCopy later(folder);
    EXPECT_EQ(ClaimBeside(later, 30s).Result(), Claimed::Forwarded);
    EXPECT_EQ(cameForward, 1);
    for (const int fd : silent) {
        ::close(fd);
    }
}

// A start while the running copy quits (its saves under way, or a box of
// its quit waiting for the user) waits for it to end, however long, and
// then runs: told so by the copy's event loop, or, while that loop is busy,
// by the meeting place, or, where the start cannot meet the copy (another
// runtime folder), by the lock file.
struct EndingCase {
    const char* rule;
    bool answers;     // the quitting copy answers from its event loop
    bool elsewhere{}; // the start has a runtime folder of its own
};

void PrintTo(const EndingCase& c, std::ostream* os) {
    *os << c.rule;
}

class AStartDuringTheQuit : public SingleCopyTest, public testing::WithParamInterface<EndingCase> {};

TEST_P(AStartDuringTheQuit, RunsOnceTheQuittingCopyHasEnded) {
    auto quitting = std::make_unique<Shell::SingleCopy>(folder);
    int asked = 0;
    if (GetParam().answers) {
        ASSERT_NO_FATAL_FAILURE(Runs(*quitting, asked, Reply::Ending));
    } else {
        // Nothing answers a caller.
        ASSERT_EQ(quitting->Claim(0ms), Claimed::First);
        quitting->AnnounceEnding();
    }

    QTemporaryDir elsewhere;
    if (GetParam().elsewhere) {
        ASSERT_TRUE(elsewhere.isValid());
        runtime.Set(elsewhere.path());
    }
    Shell::SingleCopy later(folder);
    constexpr auto kPatience = 200ms;
    std::atomic<pid_t> waitedFor{0};
    ClaimBeside claim(later, kPatience, [&waitedFor](std::chrono::milliseconds span, pid_t ending) {
        waitedFor = ending;
        std::this_thread::sleep_for(span);
        return true;
    });
    const bool asks = GetParam().answers && !GetParam().elsewhere;
    if (asks) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked == 1; }, 30000));
    }
    // Still waiting once its patience is spent, and asking nothing more.
    QTest::qWait(static_cast<int>(5 * kPatience.count()));
    EXPECT_FALSE(claim.Done());
    EXPECT_EQ(asked, asks ? 1 : 0);
    EXPECT_EQ(waitedFor, ::getpid()) << "the note names the copy that quits";

    quitting.reset();
    EXPECT_EQ(claim.Result(), Claimed::First);
    EXPECT_EQ(LockOwner(LockPath(folder)), QCoreApplication::applicationPid());
}

INSTANTIATE_TEST_SUITE_P(Cases, AStartDuringTheQuit,
                         testing::Values(EndingCase{"the copy answers that it is ending", true},
                                         EndingCase{"the copy's event loop is busy with its saves", false},
                                         EndingCase{"from another runtime folder", false, true}),
                         NamedByRule{});

// Two starts wait for the quitting copy: once it has ended, one of them
// runs and the other brings that one forward, as two starts at one time do.
TEST_F(SingleCopyTest, OfTwoStartsDuringTheQuitOneRunsOnceItHasEnded) {
    auto quitting = std::make_unique<Shell::SingleCopy>(folder);
    int asked = 0;
    ASSERT_NO_FATAL_FAILURE(Runs(*quitting, asked, Reply::Ending));
    QProcess one;
    QProcess another;
    Start(one, home);
    Start(another, home);
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked == 2; }, 60000));

    quitting.reset();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return one.state() == QProcess::NotRunning || another.state() == QProcess::NotRunning; },
        60000));
    QProcess& forwarded = one.state() == QProcess::NotRunning ? one : another;
    QProcess& runs = &forwarded == &one ? another : one;
    EXPECT_EQ(forwarded.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(forwarded.exitCode(), 0);
    ASSERT_EQ(runs.state(), QProcess::Running);
    EXPECT_EQ(LockOwner(LockPath(folder)), runs.processId());
    runs.terminate();
    ASSERT_TRUE(Ended(runs));
    EXPECT_EQ(runs.exitCode(), 0);
}

// A lock this start cannot judge is told at once, naming what holds the
// folder, with a way on: start anyway (the lock taken over) or quit. A
// lock made on this computer under an older name is its own to judge.
struct UnjudgedCase {
    const char* rule;
    std::function<void(const QString& lock)> make;
    bool go;                  // the answer to the question, when one is asked
    bool asked;               // a question is asked
    std::optional<int> ended; // ClaimFolder's result
    const char* told;         // in the question
};

void PrintTo(const UnjudgedCase& c, std::ostream* os) {
    *os << c.rule;
}

class AnUnjudgedLock : public SingleCopyTest, public testing::WithParamInterface<UnjudgedCase> {};

TEST_P(AnUnjudgedLock, IsToldWithAWayOn) {
    const UnjudgedCase& c = GetParam();
    if (QString::fromLatin1(c.rule).contains("older name") && QSysInfo::machineUniqueId().isEmpty()) {
        GTEST_SKIP() << "this computer has no machine id";
    }
    const QString lock = LockPath(folder);
    c.make(lock);
    AnsweringMessages messages;
    messages.go = c.go;
    Shell::SingleCopy single(folder);
    EXPECT_EQ(Shell::ClaimFolder(single, messages), c.ended);
    EXPECT_TRUE(messages.shown.isEmpty());
    ASSERT_EQ(messages.asked.size(), c.asked ? 1 : 0);
    if (c.asked) {
        EXPECT_TRUE(messages.asked[0].contains(QString::fromUtf8(c.told))) << messages.asked[0].toStdString();
        EXPECT_TRUE(messages.asked[0].contains(QDir::toNativeSeparators(lock)))
            << messages.asked[0].toStdString();
    }
    const QFileInfo after(lock);
    if (QString::fromLatin1(c.rule).contains("folder")) {
        EXPECT_TRUE(after.isDir()) << "left as it was";
    } else {
        // Taken over when this copy runs, else left as it was.
        EXPECT_EQ(LockOwner(lock), c.ended ? 4242 : QCoreApplication::applicationPid());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnUnjudgedLock,
    testing::Values(
        UnjudgedCase{"another computer, quit",
                     [](const QString& lock) { WriteLock(lock, "elsewhere", "0123456789abcdef"); }, false,
                     true, 1, "on the computer \"elsewhere\""},
        UnjudgedCase{"another computer, start anyway",
                     [](const QString& lock) { WriteLock(lock, "elsewhere", "0123456789abcdef"); }, true,
                     true, std::nullopt, "on the computer \"elsewhere\""},
        UnjudgedCase{"a folder in its place, start anyway",
                     [](const QString& lock) { ASSERT_TRUE(QDir().mkpath(lock)); }, true, true, std::nullopt,
                     "is a folder"},
        UnjudgedCase{
            "this computer under an older name",
            [](const QString& lock) { WriteLock(lock, "an-older-name", QSysInfo::machineUniqueId()); }, false,
            false, std::nullopt, ""}),
    NamedByRule{});

// Where a start cannot meet the running copy (on another computer that
// shares the folder, in a sandbox with a runtime folder of its own), the lock
// file is the only guard: the copy puts it back should it disappear.
TEST_F(SingleCopyTest, ARunningCopyPutsItsLockBackWhereItHasGone) {
    Shell::SingleCopy running(folder);
    int asked = 0;
    ASSERT_NO_FATAL_FAILURE(Runs(running, asked));
    ASSERT_TRUE(QFile::remove(LockPath(folder)));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return LockOwner(LockPath(folder)) == QCoreApplication::applicationPid(); }, 30000));

    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    runtime.Set(elsewhere.path());
    Shell::SingleCopy unmet(folder);
    EXPECT_EQ(unmet.Claim(0ms), Claimed::Refused);
    EXPECT_TRUE(unmet.Why().contains(QStringLiteral("cannot reach it"))) << unmet.Why().toStdString();
}

// A lock removed by hand and taken by another copy meanwhile is that copy's:
// the quit leaves it.
TEST_F(SingleCopyTest, AQuitRemovesOnlyALockThatIsStillItsOwn) {
    auto running = std::make_unique<Shell::SingleCopy>(folder);
    int asked = 0;
    ASSERT_NO_FATAL_FAILURE(Runs(*running, asked));
    ASSERT_TRUE(QFile::remove(LockPath(folder)));
    ASSERT_NO_FATAL_FAILURE(WriteLock(LockPath(folder), "elsewhere", "0123456789abcdef"));
    running.reset();
    EXPECT_EQ(LockOwner(LockPath(folder)), 4242);
}

// Every path to the folder meets the copy running on it.
struct OtherPathCase {
    const char* rule;
    bool bindMount; // else a symbolic link
};

void PrintTo(const OtherPathCase& c, std::ostream* os) {
    *os << c.rule;
}

class AnotherPathToTheFolder : public SingleCopyTest, public testing::WithParamInterface<OtherPathCase> {};

TEST_P(AnotherPathToTheFolder, BringsTheCopyRunningOnItForward) {
    const QString data = environment.value("XDG_DATA_HOME");
    const QString otherData = home.filePath("other-data");
    QString program = QStringLiteral(Q7N_APP);
    QStringList arguments;
    if (GetParam().bindMount) {
        // Mounted in a mount namespace of the start's own, gone with it.
        const QStringList mountThenStart{
            "-m", "--propagation", "private", "sh", "-c", R"(mount --bind "$1" "$2" && exec "$3")", "sh",
            data, otherData,       program};
        ASSERT_TRUE(QDir().mkpath(otherData));
        if (QProcess::execute("unshare", {"-m", "--propagation", "private", "true"}) != 0) {
            GTEST_SKIP() << "no mount namespace of its own can be had here";
        }
        program = QStringLiteral("unshare");
        arguments = mountThenStart;
    } else {
        ASSERT_TRUE(QFile::link(data, otherData));
    }
    Shell::SingleCopy running(folder);
    int cameForward = 0;
    ASSERT_NO_FATAL_FAILURE(Runs(running, cameForward));

    QProcessEnvironment throughOtherPath = environment;
    throughOtherPath.insert("XDG_DATA_HOME", otherData);
    QProcess second;
    ASSERT_NO_FATAL_FAILURE(Start(second, throughOtherPath, program, arguments));
    ASSERT_TRUE(Ended(second));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(cameForward, 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnotherPathToTheFolder,
                         testing::Values(OtherPathCase{"a symbolic link", false},
                                         OtherPathCase{"a bind mount", true}),
                         NamedByRule{});

// Another user can neither stop a start nor pass for a copy: where the
// folder the copies would meet in was made first by another user (no
// runtime folder, so it lies in the temporary folder, where anyone may make
// it), each start decides by the lock at once, and says what holds the place.
TEST_F(SingleCopyTest, AMeetingFolderOfAnotherUserNeitherStopsAStartNorPassesForACopy) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a folder to another user takes the superuser";
    }
    const QString temporary = home.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(temporary));
    ASSERT_EQ(::chmod(QFile::encodeName(temporary).constData(), 01777), 0);
    const QByteArray squatted = QFile::encodeName(QDir(temporary).filePath("orvane-q7n-classic-0"));
    ASSERT_EQ(::mkdir(squatted.constData(), 0777), 0);
    ASSERT_EQ(::chown(squatted.constData(), OtherUser(), OtherUser()), 0);
    EnvironmentVariable tmpdir("TMPDIR");
    tmpdir.Set(temporary);
    runtime.Unset();

    int waits = 0;
    const auto counted = [&waits](std::chrono::milliseconds, pid_t) {
        ++waits;
        return true;
    };
    Shell::SingleCopy first(folder);
    ASSERT_EQ(first.Claim(10s, counted), Claimed::First);
    EXPECT_EQ(LockOwner(LockPath(folder)), QCoreApplication::applicationPid());
    Shell::SingleCopy later(folder);
    EXPECT_EQ(later.Claim(10s, counted), Claimed::Refused);
    EXPECT_EQ(waits, 0) << "a start waited";
    EXPECT_TRUE(later.Why().contains(QStringLiteral("belongs to another user (user id %1)").arg(OtherUser())))
        << later.Why().toStdString();
}

// A start that waits for a copy that quits says so in a note, and closing
// the note gives the start up.
TEST_F(SingleCopyTest, ClosingTheNoteOfAWaitingStartGivesItUp) {
    Shell::SingleCopy quitting(folder);
    ASSERT_EQ(quitting.Claim(0ms), Claimed::First);
    quitting.AnnounceEnding();
    QString told;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&told] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* note = qobject_cast<QMessageBox*>(window);
            if (note != nullptr && note->objectName() == "waitingNote" && note->isVisible()) {
                told = note->text();
                note->button(QMessageBox::Cancel)->click();
            }
        }
    });
    closer.start(20);
    AnsweringMessages messages;
    Shell::SingleCopy later(folder);
    EXPECT_EQ(Shell::ClaimFolder(later, messages), 1);
    EXPECT_TRUE(told.contains(QStringLiteral("quitting and still saving its data"))) << told.toStdString();
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_TRUE(messages.asked.isEmpty());
}

// The whole application quitting, held in the sync of its first save
// (quit_signals_app) until LetTheSaveEnd.
class QuittingApplication {
  public:
    void Start(const QProcessEnvironment& environment) {
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(Q7N_QUIT_SIGNALS_APP), {});
        ASSERT_TRUE(process_.waitForStarted());
        ASSERT_EQ(ReadLine(), "ready");
        const auto pid = static_cast<pid_t>(process_.processId());
        ASSERT_GT(pid, 0) << "ended before its quit"; // kill(0) would reach this process
        ::kill(pid, SIGTERM);
        ASSERT_EQ(ReadLine(), "saving");
    }
    void LetTheSaveEnd() {
        process_.write("\n");
        process_.waitForBytesWritten();
    }
    QProcess& process() { return process_; }

  private:
    QByteArray ReadLine() {
        QByteArray line;
        while (!line.endsWith('\n') && (process_.canReadLine() || process_.waitForReadyRead(30000))) {
            line += process_.readLine();
        }
        return line.trimmed();
    }

    QProcess process_;
};

// Starts the application in `environment` and reads what it says on the
// standard error until it says that it waits for the copy that quits.
bool StartsAndWaits(QProcess& start, const QProcessEnvironment& environment) {
    start.setProcessEnvironment(environment);
    start.setReadChannel(QProcess::StandardError);
    start.start(QStringLiteral(Q7N_APP), {});
    QByteArray said;
    while (!said.contains("waiting for the copy that is quitting") && start.waitForReadyRead(30000)) {
        said += start.readAllStandardError();
    }
    return said.contains("waiting for the copy that is quitting");
}

TEST_F(SingleCopyTest, AStartDuringASlowQuitOfTheApplicationRunsOnTheStateItSaved) {
    QuittingApplication quitting;
    ASSERT_NO_FATAL_FAILURE(quitting.Start(environment));
    QProcess later;
    ASSERT_TRUE(StartsAndWaits(later, environment));

    quitting.LetTheSaveEnd();
    ASSERT_TRUE(Ended(quitting.process()));
    EXPECT_EQ(quitting.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quitting.process().exitCode(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return LockOwner(LockPath(folder)) == later.processId(); }, 60000))
        << "the later start does not run";
    later.terminate();
    ASSERT_TRUE(Ended(later));
    EXPECT_EQ(later.exitCode(), 0);
    QFile memory(QDir(folder).filePath("Memory.txt"));
    ASSERT_TRUE(memory.open(QIODevice::ReadOnly));
    EXPECT_TRUE(memory.readAll().contains(R"("Stk-X":42.0)"));
}

// A start that only asks or waits has nothing to save: a signal ends it as
// it ends a program that does not catch it, whether it comes while the start
// waits for a copy that quits, or came before its box.
TEST_F(SingleCopyTest, ASignalEndsAStartThatWaitsForAQuittingCopy) {
    QuittingApplication quitting;
    ASSERT_NO_FATAL_FAILURE(quitting.Start(environment));
    QProcess later;
    ASSERT_TRUE(StartsAndWaits(later, environment));
    ::kill(static_cast<pid_t>(later.processId()), SIGTERM);
    ASSERT_TRUE(Ended(later)) << "the signal did not end the start";
    EXPECT_EQ(later.exitStatus(), QProcess::CrashExit);

    quitting.LetTheSaveEnd();
    ASSERT_TRUE(Ended(quitting.process()));
    EXPECT_EQ(quitting.process().exitCode(), 0);
}

TEST_F(SingleCopyTest, ASignalThatCameBeforeEndsAStartThatWouldOnlyAsk) {
    // The folder is held by a copy the start cannot reach: it would say so
    // in a box and wait for it to be closed.
    QLockFile held(LockPath(folder));
    held.setStaleLockTime(0);
    ASSERT_TRUE(held.tryLock(0));
    QProcess start;
    ASSERT_NO_FATAL_FAILURE(Start(start, environment, QStringLiteral(Q7N_SIGNAL_AT_START_APP)));
    ASSERT_TRUE(Ended(start)) << "the start waits in its box";
    EXPECT_EQ(start.exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(held.isLocked());
}

// Two starts on one folder at one time, one of them held between two system
// calls of its claim while the other claims the folder: from the same
// runtime folder, or from another one (another computer sharing the home, a
// sandbox), on a fresh folder or one whose lock was left behind. However
// they meet, one copy runs.
TEST_F(SingleCopyTest, OfTwoStartsHeldAtAnyStepOneRuns) {
    using Step = Shell::ClaimStep;
    const std::vector<std::pair<Step, const char*>> steps{
        {Step::PlaceOpened, "place opened"},
        {Step::PlaceLocked, "place locked"},
        {Step::PlaceListening, "place listening"},
        {Step::LockMadeAside, "lock made aside"},
        {Step::LockReadyAside, "lock ready aside"},
        {Step::LockPlaced, "lock placed"},
        {Step::LockTaken, "lock taken"},
        {Step::StandingRead, "standing lock read"},
        {Step::LeftLockLocked, "lock left behind locked for removal"},
    };
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    std::set<Step> reached;
    for (const bool leftBehind : {false, true}) {
        for (const bool sameRuntime : {true, false}) {
            for (const auto& [step, name] : steps) {
                SCOPED_TRACE(testing::Message()
                             << name << (sameRuntime ? ", same" : ", another") << " runtime folder"
                             << (leftBehind ? ", a lock left behind" : ""));
                QFile::remove(LockPath(folder));
                if (leftBehind) {
                    // This computer's, and held by no one.
                    WriteLock(LockPath(folder), QSysInfo::machineHostName().toUtf8(),
                              QSysInfo::machineUniqueId());
                }
                runtime.Set(environment.value("XDG_RUNTIME_DIR"));
                QProcess held;
                held.setProcessEnvironment(environment);
                held.setProcessChannelMode(QProcess::ForwardedErrorChannel);
                held.start(QStringLiteral(Q7N_CLAIM_STEPS_APP),
                           {folder, QString::number(static_cast<int>(step))});
                ASSERT_TRUE(held.waitForStarted());
                const auto readLine = [&held] {
                    EXPECT_TRUE(QTest::qWaitFor(
                        [&] { return held.canReadLine() || held.state() == QProcess::NotRunning; }, 30000));
                    return held.readLine().trimmed();
                };
                QByteArray said = readLine();
                if (said != "held") {
                    // Not reached on this way: it claimed without it.
                    held.closeWriteChannel();
                    ASSERT_TRUE(Ended(held));
                    continue;
                }
                reached.insert(step);
                if (!sameRuntime) {
                    runtime.Set(elsewhere.path());
                }
                Shell::SingleCopy other(folder);
                const Claimed otherClaimed = ClaimBeside(other, 200ms).Result();
                int asked = 0;
                if (otherClaimed == Claimed::First) {
                    other.Serve([&asked] {
                        ++asked;
                        return Reply::CameForward;
                    });
                }
                held.write("\n");
                said = readLine();
                EXPECT_EQ((said == "First" ? 1 : 0) + (otherClaimed == Claimed::First ? 1 : 0), 1)
                    << "held start: " << said.constData()
                    << ", other start: " << static_cast<int>(otherClaimed);
                held.closeWriteChannel();
                ASSERT_TRUE(Ended(held));
            }
        }
    }
    EXPECT_EQ(reached.size(), steps.size()) << "a step no claim reached";
}

// What later starts look for may be removed, renamed or replaced under the
// running copy (a session's cleaner empties the runtime folder, the user
// moves the data folder away and makes a new one): the copy puts its
// meeting place and lock back where a later start looks for them now, on
// the folder as it is now, so that the start brings it forward, neither
// running a second copy nor being refused.
struct MovedCase {
    const char* rule;
    std::function<void(const QString& folder, const QString& meetingFolder)> change;
};

void PrintTo(const MovedCase& c, std::ostream* os) {
    *os << c.rule;
}

class WhatLaterStartsLookFor : public SingleCopyTest, public testing::WithParamInterface<MovedCase> {};

TEST_P(WhatLaterStartsLookFor, IsPutBackWhereItHasGone) {
    Shell::SingleCopy running(folder);
    int cameForward = 0;
    ASSERT_NO_FATAL_FAILURE(Runs(running, cameForward));
    GetParam().change(folder, QFileInfo(running.Address()).absolutePath());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return QFileInfo::exists(running.Address()) &&
                   LockOwner(LockPath(folder)) == QCoreApplication::applicationPid();
        },
        30000))
        << "not put back";

    Shell::SingleCopy later(folder);
    EXPECT_EQ(ClaimBeside(later, 30s).Result(), Claimed::Forwarded);
    EXPECT_EQ(cameForward, 1);
    // From another runtime folder the start learns by the lock that the copy
    // runs.
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    runtime.Set(elsewhere.path());
    Shell::SingleCopy unmet(folder);
    EXPECT_EQ(unmet.Claim(0ms), Claimed::Refused);
}

INSTANTIATE_TEST_SUITE_P(Cases, WhatLaterStartsLookFor,
                         testing::Values(MovedCase{"the meeting folder removed",
                                                   [](const QString&, const QString& meetingFolder) {
                                                       ASSERT_TRUE(QDir(meetingFolder).removeRecursively());
                                                   }},
                                         MovedCase{"the data folder renamed and made again",
                                                   [](const QString& folder, const QString&) {
                                                       ASSERT_TRUE(QDir().rename(folder, folder + " (old)"));
                                                       ASSERT_TRUE(QDir().mkpath(folder));
                                                   }},
                                         MovedCase{"the data folder removed",
                                                   [](const QString& folder, const QString&) {
                                                       ASSERT_TRUE(QDir(folder).removeRecursively());
                                                   }}),
                         NamedByRule{});

// The quit saves into the data folder: one that has gone is made again as
// the quit begins.
TEST_F(SingleCopyTest, AQuitMakesTheDataFolderAgainWhereItHasGone) {
    Shell::SingleCopy running(folder);
    int asked = 0;
    ASSERT_NO_FATAL_FAILURE(Runs(running, asked));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    running.AnnounceEnding();
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

// Where no meeting place can be had, a refused start says why.
TEST_F(SingleCopyTest, ARuntimeFolderTooDeepForASocketIsGivenAsTheReason) {
    const QString deep = home.filePath(QString(110, QLatin1Char('r')));
    ASSERT_TRUE(QDir().mkpath(deep));
    runtime.Set(deep);
    Shell::SingleCopy first(folder);
    ASSERT_EQ(first.Claim(0ms), Claimed::First);
    Shell::SingleCopy later(folder);
    EXPECT_EQ(later.Claim(0ms), Claimed::Refused);
    EXPECT_TRUE(later.Why().contains(QStringLiteral("is too long"))) << later.Why().toStdString();
}

} // namespace
