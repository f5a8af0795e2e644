// The tape file's lock as other programs see it: asked from another process
// at each step of an append, and another program's lock met by an append.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/file_size_limit.h"
#include "support/rule_name.h"
#include "support/tape_write_watch.h"
#include "tape/tape_append.h"

namespace {

using Step = TapeStore::WriteStep;
using namespace std::chrono_literals;

const QByteArray kOld = "a\t1\n";
const TapeFile::Rows kTape{{"[ 7 ]", " 7.00"}, {"[ 8 ]", " 8.00"}};

// A second process that asks, each time it is told to, what lock stands in
// the way of a write lock over the whole file: with a record lock's
// F_GETLK, as other programs' lockers ask. It opened the file before the
// append began, so it keeps asking about that file once it is moved away.
class LockAsker {
  public:
    explicit LockAsker(const QString& path) {
        if (pipe(ask_) != 0 || pipe(answer_) != 0)
            return;
        const QByteArray name = QFile::encodeName(path); // nothing allocated after the fork
        child_ = fork();
        if (child_ != 0)
            return;
        close(ask_[1]);
        close(answer_[0]);
        const int fd = open(name.constData(), O_RDONLY);
        char asked = 0;
        while (read(ask_[0], &asked, 1) == 1) {
            struct flock lock {};
            lock.l_type = F_WRLCK;
            lock.l_whence = SEEK_SET;
            if (fd < 0 || fcntl(fd, F_GETLK, &lock) != 0)
                lock.l_type = -1;
            if (write(answer_[1], &lock, sizeof lock) != sizeof lock)
                break;
        }
        _exit(0);
    }
    ~LockAsker() {
        close(ask_[1]);
        close(answer_[0]);
        close(ask_[0]);
        close(answer_[1]);
        if (child_ > 0)
            waitpid(child_, nullptr, 0);
    }
    LockAsker(const LockAsker&) = delete;
    LockAsker& operator=(const LockAsker&) = delete;

    // F_WRLCK, F_RDLCK or F_UNLCK; -1 when it could not be asked.
    short Ask() const {
        const char asked = '?';
        struct flock lock {};
        if (child_ <= 0 || write(ask_[1], &asked, 1) != 1 ||
            read(answer_[0], &lock, sizeof lock) != sizeof lock)
            return -1;
        return lock.l_type;
    }

  private:
    int ask_[2] = {-1, -1};
    int answer_[2] = {-1, -1};
    pid_t child_ = -1;
};

// A tape file of one row in a folder of its own.
class TapeFileWithARow : public testing::Test {
  protected:
    QTemporaryDir dir;
    QString path;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("PaperData.txt"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(kOld), kOld.size());
    }

    QByteArray Bytes(const QString& name) const {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
};

struct LockStepCase {
    const char* rule;
    bool short_of_room; // the write runs into the file size limit
    std::function<void(const QString& path, const QString& moved)> atWritten;
    std::vector<Step> steps;
    const char* kept; // the name the file ends under
    QByteArray after;
};

void PrintTo(const LockStepCase& c, std::ostream* os) {
    *os << c.rule;
}

class TapeLockAtEachStep : public TapeFileWithARow, public testing::WithParamInterface<LockStepCase> {};

// From the moment the file is locked to the moment the append is done,
// taking rows back out of it included, another program finds it locked,
// however many descriptors of the file the sync opens and closes; once the
// append has returned, it is free.
TEST_P(TapeLockAtEachStep, AnotherProcessFindsItLocked) {
    const LockStepCase& c = GetParam();
    const QString moved = dir.filePath(QStringLiteral("moved.txt"));
    const LockAsker asker(path);
    std::vector<Step> reached;
    std::vector<short> found;
    TapeStore::InPlace appended;
    {
        const WatchWriteSteps watch([&](Step step) {
            reached.push_back(step);
            found.push_back(asker.Ask());
            if (step == Step::Written && c.atWritten)
                c.atWritten(path, moved);
        });
        std::optional<FileSizeLimit> limit;
        if (c.short_of_room) {
            limit.emplace(static_cast<rlim_t>(kOld.size() + 4));
            ASSERT_TRUE(limit->Holds());
        }
        appended = TapeStore::AppendInPlace(path, TapeStore::MarkOf(path), std::nullopt, kTape, 0, {});
    }
    EXPECT_EQ(reached, c.steps);
    EXPECT_EQ(found, std::vector<short>(c.steps.size(), F_WRLCK));
    EXPECT_EQ(asker.Ask(), F_UNLCK);
    EXPECT_EQ(Bytes(QString::fromLatin1(c.kept)), c.after);
    EXPECT_EQ(appended.error.has_value(), c.short_of_room);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TapeLockAtEachStep,
    testing::Values(LockStepCase{"rows kept",
                                 false,
                                 {},
                                 {Step::Locked, Step::Written, Step::OnDisk, Step::Checked},
                                 "PaperData.txt",
                                 kOld + "[ 7 ]\t 7.00\n[ 8 ]\t 8.00\n"},
                    LockStepCase{"a write cut short: taken back",
                                 true,
                                 {},
                                 {Step::Locked, Step::Written, Step::TakenBack},
                                 "PaperData.txt",
                                 kOld},
                    LockStepCase{"moved away once written: taken back out of it after the sync",
                                 false,
                                 [](const QString& path, const QString& moved) {
                                     ASSERT_EQ(::rename(QFile::encodeName(path).constData(),
                                                        QFile::encodeName(moved).constData()),
                                               0);
                                 },
                                 {Step::Locked, Step::Written, Step::OnDisk, Step::TakenBack},
                                 "moved.txt",
                                 kOld}),
    NamedByRule{});

struct HeldLockCase {
    const char* rule;
    short type; // the other program's record lock
    std::chrono::milliseconds wait;
    const char* says;
};

void PrintTo(const HeldLockCase& c, std::ostream* os) {
    *os << c.rule;
}

class TapeHeldLock : public TapeFileWithARow, public testing::WithParamInterface<HeldLockCase> {};

// A program that locks the file to write it, or to read it, is never
// written along with: the rows are not added, the file stays as it is, and
// what the other program does with it is said as it is, with its process.
TEST_P(TapeHeldLock, LeavesTheFileAsItIs) {
    const HeldLockCase& c = GetParam();
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const QByteArray name = QFile::encodeName(path); // nothing allocated after the fork
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const int fd = open(name.constData(), c.type == F_RDLCK ? O_RDONLY : O_RDWR);
        struct flock lock {};
        lock.l_type = c.type;
        lock.l_whence = SEEK_SET;
        const char done = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
        [[maybe_unused]] const ssize_t told = write(ready[1], &done, 1);
        pause();
        _exit(0);
    }
    char locked = 0;
    ASSERT_EQ(read(ready[0], &locked, 1), 1);
    const TapeStore::InPlace appended = TapeStore::AppendInPlace(path, TapeStore::MarkOf(path), std::nullopt,
                                                                 {{"[ 7 ]", " 7.00"}}, 0, {}, c.wait);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    ASSERT_EQ(locked, 'y');
    ASSERT_TRUE(appended.error.has_value());
    EXPECT_TRUE(appended.error->contains(QString::fromLatin1(c.says))) << appended.error->toStdString();
    EXPECT_TRUE(appended.error->contains(QStringLiteral("process %1").arg(holder)))
        << appended.error->toStdString();
    ASSERT_TRUE(appended.lockedBy.has_value());
    EXPECT_EQ(appended.lockedBy->reads, c.type == F_RDLCK);
    EXPECT_TRUE(appended.untouched);
    EXPECT_EQ(Bytes(QStringLiteral("PaperData.txt")), kOld);
}

INSTANTIATE_TEST_SUITE_P(Cases, TapeHeldLock,
                         testing::Values(HeldLockCase{"a writer's lock", F_WRLCK, 0ms, "is writing to it."},
                                         HeldLockCase{"a reader's lock is told as a reader's", F_RDLCK, 0ms,
                                                      "is reading it"},
                                         HeldLockCase{"one held past the wait", F_RDLCK, 120ms,
                                                      "did not let go of it within 0.12 seconds."}),
                         NamedByRule{});

} // namespace
