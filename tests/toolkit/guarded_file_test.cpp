// Reading a file whole with a size limit and writing one atomically: the
// guards the state files, the paper tape and the memory files share.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <climits>
#include <optional>
#include <string>
#include <string_view>

#include <dlfcn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "support/file_size_limit.h"
#include "support/rule_name.h"
#include "toolkit/guarded_file.h"

// fsync and close failing as the system fails them on an I/O error or a full
// disk, for the descriptors of files in one folder only; every other call
// of the process goes to the system as usual.
namespace Injected {

std::atomic<int> fsyncError{0};
std::atomic<int> closeError{0};
std::string folder; // set before an error is, with a "/" at its end

bool InFolder(int fd) {
    char link[PATH_MAX];
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t size = readlink(proc.c_str(), link, sizeof link - 1);
    return size > 0 && std::string_view(link, static_cast<size_t>(size)).starts_with(folder);
}

template <typename Function> Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace Injected

extern "C" int fsync(int fd) {
    static const auto system = Injected::Next<int (*)(int)>("fsync");
    if (const int error = Injected::fsyncError.load(); error != 0 && Injected::InFolder(fd)) {
        errno = error;
        return -1;
    }
    return system(fd);
}

// The descriptor is released all the same, as the system does.
extern "C" int close(int fd) {
    static const auto system = Injected::Next<int (*)(int)>("close");
    const int error = Injected::closeError.load();
    const bool fails = error != 0 && Injected::InFolder(fd);
    const int result = system(fd);
    if (fails) {
        errno = error;
        return -1;
    }
    return result;
}

namespace {

using Status = GuardedFile::ReadResult::Status;

const QByteArray kTenDigits = "0123456789";

bool Put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray Get(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// ---- Reading ----

// A row's file: made in the test's folder, or one the system has.
using Prepare = QString (*)(const QDir& dir);

struct ReadCase {
    const char* rule;
    Prepare prepare;
    qint64 maxBytes;
    Status status;
    QByteArray bytes; // what the result holds
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.rule;
}

QString TenDigits(const QDir& dir) {
    const QString path = dir.filePath(QStringLiteral("digits"));
    return Put(path, kTenDigits) ? path : QString();
}

class GuardedFileRead : public testing::TestWithParam<ReadCase> {
  protected:
    QTemporaryDir dir;
};

// Kind and size decide before anything is read.
TEST_P(GuardedFileRead, Outcome) {
    ASSERT_TRUE(dir.isValid());
    const ReadCase& c = GetParam();
    const QString path = c.prepare(QDir(dir.path()));
    ASSERT_FALSE(path.isEmpty()) << "the file could not be made";
    const GuardedFile::ReadResult read = GuardedFile::Read(path, c.maxBytes);
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.bytes, c.bytes);
    // Only a failure of the file system itself has words of its own.
    const bool systemFailure = c.status == Status::OpenFailed || c.status == Status::ReadFailed;
    EXPECT_EQ(!read.error.isEmpty(), systemFailure) << read.error.toStdString();
}

// Read piece by piece, the same file ends the same way with the same bytes.
TEST_P(GuardedFileRead, PieceByPieceTheSameOutcome) {
    ASSERT_TRUE(dir.isValid());
    const ReadCase& c = GetParam();
    const QString path = c.prepare(QDir(dir.path()));
    ASSERT_FALSE(path.isEmpty()) << "the file could not be made";
    GuardedFile::PieceReader reader(path, c.maxBytes);
    QByteArray bytes;
    const Status status = reader.FeedAll(
        [&](std::string_view piece) { bytes.append(piece.data(), static_cast<qsizetype>(piece.size())); });
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(bytes, c.bytes);
    const bool systemFailure = c.status == Status::OpenFailed || c.status == Status::ReadFailed;
    EXPECT_EQ(!reader.Error().isEmpty(), systemFailure) << reader.Error().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuardedFileRead,
    testing::Values(
        ReadCase{"a file as large as the limit is read whole", TenDigits, 10, Status::Read, kTenDigits},
        ReadCase{"an empty file is read as empty",
                 [](const QDir& dir) {
                     const QString path = dir.filePath(QStringLiteral("empty"));
                     return Put(path, {}) ? path : QString();
                 },
                 10,
                 Status::Read,
                 {}},
        ReadCase{"a file one byte over the limit is refused unread", TenDigits, 9, Status::TooLarge, {}},
        ReadCase{"nothing there is missing",
                 [](const QDir& dir) { return dir.filePath(QStringLiteral("none")); },
                 10,
                 Status::Missing,
                 {}},
        ReadCase{"a link to nothing is missing",
                 [](const QDir& dir) {
                     const QString path = dir.filePath(QStringLiteral("link"));
                     return QFile::link(dir.filePath(QStringLiteral("none")), path) ? path : QString();
                 },
                 10,
                 Status::Missing,
                 {}},
        ReadCase{"a link to a file reads the file",
                 [](const QDir& dir) {
                     const QString path = dir.filePath(QStringLiteral("link"));
                     return QFile::link(TenDigits(dir), path) ? path : QString();
                 },
                 10, Status::Read, kTenDigits},
        ReadCase{"a folder is refused unopened",
                 [](const QDir& dir) {
                     return dir.mkdir(QStringLiteral("sub")) ? dir.filePath("sub") : QString();
                 },
                 10,
                 Status::Folder,
                 {}},
        ReadCase{"a pipe is refused unopened, so nothing waits for a writer",
                 [](const QDir& dir) {
                     const QString path = dir.filePath(QStringLiteral("pipe"));
                     return mkfifo(path.toLocal8Bit().constData(), 0600) == 0 ? path : QString();
                 },
                 10,
                 Status::NotRegular,
                 {}},
        ReadCase{"a device is refused unopened",
                 [](const QDir&) { return QStringLiteral("/dev/zero"); },
                 10,
                 Status::NotRegular,
                 {}},
        // Files in /proc measure 0 bytes whatever they hold.
        ReadCase{"a file longer than it measured is read to its end",
                 [](const QDir&) { return QStringLiteral("/proc/sys/kernel/ostype"); }, 6, Status::Read,
                 "Linux\n"},
        ReadCase{"a file that proves longer than the limit is refused",
                 [](const QDir&) { return QStringLiteral("/proc/sys/kernel/ostype"); },
                 5,
                 Status::GrewTooLarge,
                 {}},
        // Write-only for everyone, root included.
        ReadCase{"a file that cannot be opened says why",
                 [](const QDir&) { return QStringLiteral("/proc/sys/vm/drop_caches"); },
                 10,
                 Status::OpenFailed,
                 {}},
        // Reading a process's memory at address 0 fails.
        ReadCase{"a read that fails says why",
                 [](const QDir&) { return QStringLiteral("/proc/self/mem"); },
                 10,
                 Status::ReadFailed,
                 {}}),
    NamedByRule{});

// A file of many pieces, read twice through one reader (the tape counts its
// lines, then makes its rows): both readings hand over the whole file.
TEST(GuardedFilePieces, EveryReadingStartsAtTheBeginning) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QByteArray content;
    for (int line = 0; line < 40000; ++line)
        content += QByteArray::number(line) + '\n';
    ASSERT_GT(content.size(), 2 * 65536) << "several pieces";
    const QString path = QDir(dir.path()).filePath(QStringLiteral("long"));
    ASSERT_TRUE(Put(path, content));
    GuardedFile::PieceReader reader(path, content.size());
    for (int reading = 0; reading < 2; ++reading) {
        QByteArray bytes;
        int pieces = 0;
        EXPECT_EQ(reader.FeedAll([&](std::string_view piece) {
            bytes.append(piece.data(), static_cast<qsizetype>(piece.size()));
            ++pieces;
        }),
                  Status::Read);
        EXPECT_EQ(bytes, content) << "reading " << reading;
        EXPECT_GT(pieces, 2) << "never held whole";
    }
}

// A reading asked to stop ends before the next piece; the file can still be
// read again from its start.
TEST(GuardedFilePieces, StoppedReadingEndsBeforeTheNextPiece) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray content(5 * 65536, 'x');
    const QString path = QDir(dir.path()).filePath(QStringLiteral("long"));
    ASSERT_TRUE(Put(path, content));
    GuardedFile::PieceReader reader(path, content.size());
    qsizetype fed = 0;
    const auto count = [&](std::string_view piece) { fed += static_cast<qsizetype>(piece.size()); };
    EXPECT_EQ(reader.FeedAll(count, [&] { return fed >= 2 * 65536; }), Status::Read);
    EXPECT_EQ(fed, 2 * 65536);
    fed = 0;
    EXPECT_EQ(reader.FeedAll(count), Status::Read);
    EXPECT_EQ(fed, content.size());
}

// ---- Writing ----

class GuardedFileWrite : public testing::Test {
  protected:
    QTemporaryDir dir;
    QString path;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("Memory.q7n"));
        ASSERT_TRUE(Put(path, "previous"));
    }

    // The folder holds the file alone: no temporary file was left beside it.
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(GuardedFileWrite, TheNewContentReplacesTheWholeFile) {
    EXPECT_EQ(GuardedFile::Write(path, "new"), std::nullopt);
    EXPECT_EQ(Get(path), QByteArray("new"));
    EXPECT_EQ(Files(), QStringList{QStringLiteral("Memory.q7n")});
}

// The caller's last word comes with the new content whole in the file it
// is handed: a refusal then keeps the entry as it was, with nothing beside.
TEST_F(GuardedFileWrite, ARefusalAtTheLastMomentKeepsThePreviousFile) {
    off_t handed = -1;
    const auto failure = GuardedFile::Write(path, "new", [&](int fd) -> std::optional<QString> {
        struct stat info {};
        if (fstat(fd, &info) == 0)
            handed = info.st_size;
        return QStringLiteral("someone else's now");
    });
    EXPECT_EQ(failure, QStringLiteral("someone else's now"));
    EXPECT_EQ(handed, 3);
    EXPECT_EQ(Get(path), QByteArray("previous"));
    EXPECT_EQ(Files(), QStringList{QStringLiteral("Memory.q7n")});
}

// A file-size limit fails a write the way a full disk does: it comes back
// short. Qt holds up to 16 KiB in a buffer that only the commit would write,
// so the shorter content is the one a buffered write would lose unnoticed.
struct LimitCase {
    const char* rule;
    int size;
    bool written;
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.rule;
}

class GuardedFileWriteLimit : public GuardedFileWrite, public testing::WithParamInterface<LimitCase> {};

// A short write fails and keeps the previous file.
TEST_P(GuardedFileWriteLimit, UnderAFileSizeLimit) {
    const QByteArray bytes(GetParam().size, 'x');
    std::optional<QString> error;
    {
        const FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Holds());
        error = GuardedFile::Write(path, bytes);
    }
    if (GetParam().written) {
        EXPECT_EQ(error, std::nullopt);
        EXPECT_EQ(Get(path), bytes);
    } else {
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->toStdString(), std::strerror(EFBIG)) << "says why, as the system words it";
        EXPECT_EQ(Get(path), QByteArray("previous"));
    }
    EXPECT_EQ(Files(), QStringList{QStringLiteral("Memory.q7n")});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuardedFileWriteLimit,
    testing::Values(LimitCase{"within the limit: written", 1000, true},
                    LimitCase{"over the limit, shorter than the write buffer: fails", 5000, false},
                    LimitCase{"over the limit, longer than the write buffer: fails", 100000, false}),
    NamedByRule{});

// The data could not be put on the disk: the sync or the close of the new
// file failed. The save fails and the previous file stays, whole.
struct DiskFaultCase {
    const char* rule;
    std::atomic<int>* fault; // null: nothing fails
    int error;
};

void PrintTo(const DiskFaultCase& c, std::ostream* os) {
    *os << c.rule;
}

class GuardedFileWriteDiskFault : public GuardedFileWrite,
                                  public testing::WithParamInterface<DiskFaultCase> {};

TEST_P(GuardedFileWriteDiskFault, KeepsThePreviousFile) {
    const DiskFaultCase& c = GetParam();
    Injected::folder = QFile::encodeName(dir.path()).toStdString() + "/";
    if (c.fault != nullptr)
        c.fault->store(c.error);
    const std::optional<QString> error = GuardedFile::Write(path, "new");
    Injected::fsyncError = 0;
    Injected::closeError = 0;
    if (c.fault == nullptr) {
        EXPECT_EQ(error, std::nullopt);
        EXPECT_EQ(Get(path), QByteArray("new"));
    } else {
        ASSERT_TRUE(error.has_value());
        EXPECT_TRUE(error->contains(QString::fromLocal8Bit(std::strerror(c.error)))) << error->toStdString();
        EXPECT_EQ(Get(path), QByteArray("previous"));
    }
    EXPECT_EQ(Files(), QStringList{QStringLiteral("Memory.q7n")});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuardedFileWriteDiskFault,
    testing::Values(DiskFaultCase{"nothing fails: written", nullptr, 0},
                    DiskFaultCase{"the sync fails with an I/O error", &Injected::fsyncError, EIO},
                    DiskFaultCase{"the sync finds the disk full", &Injected::fsyncError, ENOSPC},
                    DiskFaultCase{"the close tells of a failed write", &Injected::closeError, EIO}),
    NamedByRule{});

// What a save may replace: a regular file, or a missing one, itself or at the
// end of its links. Anything else there (a pipe, a socket, a device, a
// folder) is kept as it is and the save fails with its reason.
struct KindCase {
    const char* rule;
    // Makes the row's entries in the folder; returns the path saved to, or
    // nothing when the entry cannot be made here.
    QString (*prepare)(const QDir& dir);
    // Where the save lands (the end of the links), relative to the folder.
    const char* target;
    bool written;
};

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.rule;
}

QByteArray Local(const QString& path) {
    return QFile::encodeName(path);
}

// The type of the entry itself (S_IFREG, S_IFLNK, ...), 0 when there is none.
mode_t EntryType(const QString& path) {
    struct stat info {};
    return lstat(Local(path).constData(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

QString Saved(const QDir& dir) {
    return dir.filePath(QStringLiteral("Memory.txt"));
}

// "Memory.txt" a link to `target` (a name in the folder, given as is).
QString LinkTo(const QDir& dir, const char* target) {
    return symlink(target, Local(Saved(dir)).constData()) == 0 ? Saved(dir) : QString();
}

bool MakeRegular(const QString& path) {
    return Put(path, "previous");
}

bool MakePipe(const QString& path) {
    return mkfifo(Local(path).constData(), 0600) == 0;
}

bool MakeSocket(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = Local(path);
    if (name.size() >= static_cast<qsizetype>(sizeof address.sun_path))
        return false;
    std::memcpy(address.sun_path, name.constData(), static_cast<size_t>(name.size()) + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        close(fd);
    return bound;
}

// A private node with the numbers of /dev/null: only root may make one.
bool MakeDevice(const QString& path) {
    return geteuid() == 0 && mknod(Local(path).constData(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

template <bool (*make)(const QString&)> QString Direct(const QDir& dir) {
    return make(Saved(dir)) ? Saved(dir) : QString();
}

template <bool (*make)(const QString&)> QString Linked(const QDir& dir) {
    return make(dir.filePath(QStringLiteral("target"))) ? LinkTo(dir, "target") : QString();
}

class GuardedFileWriteKind : public testing::TestWithParam<KindCase> {
  protected:
    QTemporaryDir dir;
};

TEST_P(GuardedFileWriteKind, OnlyARegularFileIsReplaced) {
    ASSERT_TRUE(dir.isValid());
    const KindCase& c = GetParam();
    const QDir folder(dir.path());
    const QString path = c.prepare(folder);
    if (path.isEmpty() && geteuid() != 0 && QString::fromLatin1(c.rule).contains(QStringLiteral("device")))
        GTEST_SKIP() << "only root can make a device node";
    ASSERT_FALSE(path.isEmpty()) << "the entries could not be made";
    const QString target = folder.filePath(QString::fromLatin1(c.target));
    const mode_t savedType = EntryType(path);
    const mode_t targetType = EntryType(target);
    const QStringList before =
        folder.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);

    const std::optional<QString> error = GuardedFile::Write(path, "new");

    if (c.written) {
        EXPECT_EQ(error, std::nullopt) << error->toStdString();
        EXPECT_EQ(EntryType(target), mode_t{S_IFREG});
        EXPECT_EQ(Get(target), QByteArray("new"));
        if (savedType == S_IFLNK) {
            EXPECT_EQ(EntryType(path), mode_t{S_IFLNK}) << "a link stays a link";
        }
    } else {
        ASSERT_TRUE(error.has_value());
        EXPECT_FALSE(error->isEmpty());
        EXPECT_EQ(EntryType(path), savedType) << "the entry saved to is kept as it was";
        EXPECT_EQ(EntryType(target), targetType) << "the target is kept as it was";
    }
    // Nothing beside what was there, but a target the save created.
    QStringList after =
        folder.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    after.removeAll(QString::fromLatin1(c.target));
    for (const QString& name : after)
        EXPECT_TRUE(before.contains(name)) << name.toStdString() << " was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GuardedFileWriteKind,
    testing::Values(
        KindCase{"a regular file is replaced", Direct<MakeRegular>, "Memory.txt", true},
        KindCase{"a missing file is created", [](const QDir& dir) { return Saved(dir); }, "Memory.txt", true},
        KindCase{"a link to a regular file writes the file and stays a link", Linked<MakeRegular>, "target",
                 true},
        KindCase{"a link to nothing creates its target",
                 [](const QDir& dir) { return LinkTo(dir, "target"); }, "target", true},
        KindCase{"a link through a link to a regular file writes the file",
                 [](const QDir& dir) {
                     return MakeRegular(dir.filePath(QStringLiteral("target"))) &&
                                    symlink("target",
                                            Local(dir.filePath(QStringLiteral("middle"))).constData()) == 0
                                ? LinkTo(dir, "middle")
                                : QString();
                 },
                 "target", true},
        KindCase{"a pipe is kept", Direct<MakePipe>, "Memory.txt", false},
        KindCase{"a socket is kept", Direct<MakeSocket>, "Memory.txt", false},
        KindCase{"a device is kept", Direct<MakeDevice>, "Memory.txt", false},
        KindCase{
            "a folder is kept",
            [](const QDir& dir) { return dir.mkdir(QStringLiteral("Memory.txt")) ? Saved(dir) : QString(); },
            "Memory.txt", false},
        KindCase{"a link to a pipe keeps the pipe", Linked<MakePipe>, "target", false},
        KindCase{"a link to a socket keeps the socket", Linked<MakeSocket>, "target", false},
        KindCase{"a link to a device keeps the device", Linked<MakeDevice>, "target", false},
        KindCase{"a link to a folder keeps the folder",
                 [](const QDir& dir) {
                     return dir.mkdir(QStringLiteral("target")) ? LinkTo(dir, "target") : QString();
                 },
                 "target", false},
        KindCase{"a link through a link to a pipe keeps the pipe",
                 [](const QDir& dir) {
                     return MakePipe(dir.filePath(QStringLiteral("target"))) &&
                                    symlink("target",
                                            Local(dir.filePath(QStringLiteral("middle"))).constData()) == 0
                                ? LinkTo(dir, "middle")
                                : QString();
                 },
                 "target", false},
        KindCase{"links in a loop write nothing", [](const QDir& dir) { return LinkTo(dir, "Memory.txt"); },
                 "Memory.txt", false}),
    NamedByRule{});

TEST_F(GuardedFileWrite, AFolderThatTakesNoFileSaysWhy) {
    // A path under a file, and /proc, take no new file from anyone.
    for (const QString& target :
         {dir.filePath(QStringLiteral("Memory.q7n/Memory.q7n")), QStringLiteral("/proc/self/Memory.q7n")}) {
        const std::optional<QString> error = GuardedFile::Write(target, "new");
        ASSERT_TRUE(error.has_value()) << target.toStdString();
        EXPECT_FALSE(error->isEmpty());
        EXPECT_FALSE(QFile::exists(target));
    }
    EXPECT_EQ(Get(path), QByteArray("previous"));
}

TEST_F(GuardedFileWrite, AReadOnlyFolderKeepsThePreviousFile) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root writes into a read-only folder; AFolderThatTakesNoFileSaysWhy covers root";
    }
    QFile folder(dir.path());
    const QFileDevice::Permissions writable = folder.permissions();
    ASSERT_TRUE(folder.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const std::optional<QString> error = GuardedFile::Write(path, "new");
    folder.setPermissions(writable);
    ASSERT_TRUE(error.has_value());
    EXPECT_FALSE(error->isEmpty());
    EXPECT_EQ(Get(path), QByteArray("previous"));
    EXPECT_EQ(Files(), QStringList{QStringLiteral("Memory.q7n")});
}

} // namespace
