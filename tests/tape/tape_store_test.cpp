#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <stop_token>
#include <string>

#include <sys/stat.h>

#include "support/file_size_limit.h"
#include "support/rule_name.h"
#include "tape/tape_store.h"

using TapeStore::LoadStatus;

namespace {

class TapeStoreTest : public testing::Test {
  protected:
    QTemporaryDir dir;
    QString path;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("PaperData.txt"));
    }

    void WriteBytes(const QByteArray& bytes) const {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QByteArray ReadBytes() const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
};

TEST_F(TapeStoreTest, MissingFileIsAnEmptyTape) {
    const TapeStore::LoadResult loaded = TapeStore::Load(path);
    EXPECT_EQ(loaded.status, LoadStatus::Missing);
    EXPECT_TRUE(loaded.rows.empty());
}

TEST_F(TapeStoreTest, SavedRowsComeBack) {
    const TapeFile::Rows rows{{"[ 1 ]", " 1.00"}, {"", ""}, {"X =  1.00", "L"}};
    ASSERT_TRUE(TapeStore::Save(path, rows));
    EXPECT_EQ(ReadBytes(), QByteArray("[ 1 ]\t 1.00\n\t\nX =  1.00\tL\n"));
    const TapeStore::LoadResult loaded = TapeStore::Load(path);
    EXPECT_EQ(loaded.status, LoadStatus::Loaded);
    EXPECT_EQ(loaded.rows, rows);
}

// A tape of many rows is read in pieces: the rows cut between two of them
// come back whole and in order.
TEST_F(TapeStoreTest, LongTapeComesBackWhole) {
    QByteArray bytes;
    TapeFile::Rows rows;
    for (int i = 0; bytes.size() < 300000; ++i) {
        const std::string keys = "[ " + std::to_string(i) + " ]";
        const std::string display = " " + std::to_string(i * 7) + ".00";
        rows.push_back({keys, display});
        bytes += QByteArray::fromStdString(keys + "\t" + display + "\r\n");
    }
    WriteBytes(bytes);
    const TapeStore::LoadResult loaded = TapeStore::Load(path);
    EXPECT_EQ(loaded.status, LoadStatus::Loaded);
    EXPECT_EQ(loaded.rows, rows);
}

TEST_F(TapeStoreTest, EmptyTapeReplacesTheFileByAnEmptyOne) {
    WriteBytes("old\trow\n");
    ASSERT_TRUE(TapeStore::Save(path, {}));
    EXPECT_EQ(ReadBytes(), QByteArray());
}

// A load that runs on another thread gives up as soon as it is asked to
// stop: a quit or a Clear must not wait for the reading.
TEST_F(TapeStoreTest, DoesNoMoreOnceAskedToStop) {
    WriteBytes("a\t1\nb\t2\n");
    std::stop_source source;
    const TapeStore::LoadResult read = TapeStore::Load(path, 100, 3, source.get_token());
    EXPECT_EQ(read.status, LoadStatus::Loaded);
    EXPECT_EQ(read.rows.size(), 2u);
    source.request_stop();
    const TapeStore::LoadResult stopped = TapeStore::Load(path, 100, 3, source.get_token());
    EXPECT_EQ(stopped.status, LoadStatus::Stopped);
    EXPECT_TRUE(stopped.rows.empty());
}

TEST_F(TapeStoreTest, SizeLimitIsInclusive) {
    WriteBytes("01234567\t\n");
    EXPECT_EQ(TapeStore::Load(path, 10).status, LoadStatus::Loaded);
    const TapeStore::LoadResult over = TapeStore::Load(path, 9);
    EXPECT_EQ(over.status, LoadStatus::TooLarge);
    EXPECT_TRUE(over.rows.empty());
}

TEST_F(TapeStoreTest, RowLimitIsInclusive) {
    WriteBytes("a\n\r\nb");
    EXPECT_EQ(TapeStore::Load(path, 100, 3).status, LoadStatus::Loaded);
    const TapeStore::LoadResult over = TapeStore::Load(path, 100, 2);
    EXPECT_EQ(over.status, LoadStatus::TooLarge);
    EXPECT_TRUE(over.rows.empty());
}

// The tape writes back what it takes, so a file is measured as it would be
// written: a damaged byte comes back as three, a row always gets its Tab and
// line end. Within the limit read, over it written: the rows that no longer
// fit are left out from the end and counted, or the next start would refuse
// what this one saved; a file at the limit whose last row is cut inside a
// character keeps every row before it.
TEST_F(TapeStoreTest, FileLargerOnceWrittenLosesItsLastRows) {
    const struct {
        QByteArray bytes;
        qint64 written;
        std::size_t kept; // at one byte less than written
    } cases[] = {{"\xFF\xFF\tx\n", 9, 0}, {"ab\ncd", 8, 1}, {"a\t1\nb\t\xE2\x82", 10, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        WriteBytes(c.bytes);
        const TapeStore::LoadResult whole = TapeStore::Load(path, c.written);
        EXPECT_EQ(whole.status, LoadStatus::Loaded);
        const TapeStore::LoadResult over = TapeStore::Load(path, c.written - 1);
        EXPECT_EQ(over.status, LoadStatus::Trimmed);
        EXPECT_EQ(over.rows.size(), c.kept);
        EXPECT_EQ(over.dropped, whole.rows.size() - c.kept);
        EXPECT_TRUE(std::equal(over.rows.begin(), over.rows.end(), whole.rows.begin()));
    }
}

TEST_F(TapeStoreTest, ATrimmedFileIsToldWhatWasLeftOut) {
    const QString note = TapeStore::LoadMessage(LoadStatus::Trimmed, path, 3560000, 1);
    EXPECT_TRUE(note.contains(QStringLiteral("first 3,560,000 rows; the last 1 row is left out")))
        << note.toStdString();
    EXPECT_FALSE(note.contains(QStringLiteral("too large")));
}

// The rows read before a failure are what the note says the tape starts
// with: none is not "the rows read before the failure".
TEST_F(TapeStoreTest, AFailedReadingSaysWhatTheTapeStartsWith) {
    const struct {
        LoadStatus status;
        std::size_t kept;
        const char* says;
    } cases[] = {{LoadStatus::Partial, 0, "The tape starts empty."},
                 {LoadStatus::Partial, 1, "with the one row read before the failure"},
                 {LoadStatus::Partial, 1200, "with the 1,200 rows read before the failure"},
                 {LoadStatus::NoMemory, 0, "not enough memory"},
                 {LoadStatus::Unreadable, 0, "could not be opened"}};
    for (const auto& c : cases) {
        const QString note = TapeStore::LoadMessage(c.status, path, c.kept);
        EXPECT_TRUE(note.contains(QString::fromLatin1(c.says))) << note.toStdString();
        EXPECT_TRUE(note.contains(QStringLiteral("The file is kept as it is"))) << note.toStdString();
    }
}

TEST_F(TapeStoreTest, FileOver64MiBIsRefusedUnread) {
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(64 * 1024 * 1024 + 1)); // sparse: costs no disk
    }
    EXPECT_EQ(TapeStore::Load(path).status, LoadStatus::TooLarge);
}

TEST_F(TapeStoreTest, FolderOrPipeIsRefusedWithoutBlocking) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("PaperData.txt")));
    EXPECT_EQ(TapeStore::Load(path).status, LoadStatus::NotRegular);

    const QString fifo = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    EXPECT_EQ(TapeStore::Load(fifo).status, LoadStatus::NotRegular);
}

TEST_F(TapeStoreTest, SaveIntoAMissingFolderFails) {
    EXPECT_FALSE(TapeStore::Save(dir.filePath(QStringLiteral("gone/PaperData.txt")), {{"a", "b"}}));
}

// A write that runs out of room (here: the process's file size limit) must
// leave the previous tape file as it was and leave no temporary file.
TEST_F(TapeStoreTest, FailedWriteKeepsThePreviousFile) {
    WriteBytes("old\trow\n");
    TapeFile::Rows many(2000, TapeFile::Row{"[ f ] [ NPV ]", " 1,234,567.89"});

    bool saved_ok = true;
    {
        const FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Holds());
        saved_ok = TapeStore::Save(path, many);
    }

    EXPECT_FALSE(saved_ok);
    EXPECT_EQ(ReadBytes(), QByteArray("old\trow\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("PaperData.txt")});
}

struct AppendCase {
    const char* rule;
    std::optional<QByteArray> old; // nothing: no file
    TapeFile::Limits limits;
    QByteArray after;
    std::size_t leftOut;
};

void PrintTo(const AppendCase& c, std::ostream* os) {
    *os << c.rule;
}

class TapeStoreAppend : public TapeStoreTest, public testing::WithParamInterface<AppendCase> {};

// Rows printed while the file was not all on the tape go after its own
// bytes, which stay exactly as they were; the result is always a file the
// next start takes whole.
TEST_P(TapeStoreAppend, AddsAfterTheFilesOwnBytes) {
    const AppendCase& c = GetParam();
    if (c.old)
        WriteBytes(*c.old);
    const TapeFile::Rows tape{{"shown", "x"}, {"[ 7 ]", " 7.00"}, {"[ ENTER ]", " 7.00"}};
    const TapeStore::Appended appended = TapeStore::Append(path, tape, 1, c.limits);
    EXPECT_FALSE(appended.error.has_value()) << appended.error->toStdString();
    EXPECT_EQ(appended.leftOut, c.leftOut);
    EXPECT_EQ(ReadBytes(), c.after);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("PaperData.txt")});
}

const TapeFile::Limits kRoomy{100, 1000};
const QByteArray kAdded = "[ 7 ]\t 7.00\n[ ENTER ]\t 7.00\n"; // 12 and 16 bytes

INSTANTIATE_TEST_SUITE_P(
    Cases, TapeStoreAppend,
    testing::Values(
        AppendCase{"line ends and damaged bytes of its own stay", QByteArray("a\t1\r\n\xFF\t2\r\n"), kRoomy,
                   QByteArray("a\t1\r\n\xFF\t2\r\n") + kAdded, 0},
        AppendCase{"a last line without its line end gets one", QByteArray("a\t1\nb"), kRoomy,
                   "a\t1\nb\n" + kAdded, 0},
        AppendCase{"a last line ended by CR alone needs none", QByteArray("a\t1\r"), kRoomy,
                   "a\t1\r" + kAdded, 0},
        AppendCase{"after a byte-order mark alone, nothing between", QByteArray("\xEF\xBB\xBF"), kRoomy,
                   "\xEF\xBB\xBF" + kAdded, 0},
        AppendCase{"an empty file", QByteArray(""), kRoomy, kAdded, 0},
        AppendCase{"no file: made", std::nullopt, kRoomy, kAdded, 0},
        // "a\t1\n" takes 4 bytes as the next start reads it.
        AppendCase{"a row past the byte limit is left out",
                   QByteArray("a\t1\n"),
                   {100, 20},
                   "a\t1\n[ 7 ]\t 7.00\n",
                   1},
        AppendCase{"a row past the row limit is left out",
                   QByteArray("a\t1\nb\t2\n"),
                   {3, 1000},
                   "a\t1\nb\t2\n[ 7 ]\t 7.00\n",
                   1},
        AppendCase{"no room at all: the file stays as it is", QByteArray("a\t1"), {1, 1000}, "a\t1", 2}),
    NamedByRule{});

// A file that is not a tape is never added to; one that cannot be written
// whole (a full disk, here the file size limit) stays as it was, with no
// row cut in two and no temporary file left.
TEST_F(TapeStoreTest, AnAppendThatCannotBeMadeWholeLeavesTheFile) {
    const TapeFile::Rows tape{{"[ 7 ]", " 7.00"}};
    WriteBytes("a\t1\nb\t2\n");
    EXPECT_TRUE(TapeStore::Append(path, tape, 0, {100, 7}).error.has_value());
    EXPECT_EQ(ReadBytes(), "a\t1\nb\t2\n");

    QByteArray old;
    for (int i = 0; i < 100; ++i)
        old += "[ 1 ]\t 1.00\n";
    WriteBytes(old);
    {
        const FileSizeLimit limit(old.size() + 4);
        ASSERT_TRUE(limit.Holds());
        EXPECT_TRUE(TapeStore::Append(path, tape, 0, {}).error.has_value());
    }
    EXPECT_EQ(ReadBytes(), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("PaperData.txt")});

    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("PaperData.txt")));
    EXPECT_TRUE(TapeStore::Append(path, tape, 0, {}).error.has_value());
    EXPECT_TRUE(QFileInfo(path).isDir());
}

} // namespace
