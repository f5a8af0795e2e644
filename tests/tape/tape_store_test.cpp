#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/file_size_limit.h"
#include "support/rule_name.h"
#include "support/tape_write_watch.h"
#include "tape/tape_append.h"
#include "tape/tape_beside.h"
#include "tape/tape_store.h"
#include "toolkit/save_progress.h"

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

// Rows printed go after the file's own bytes, which stay exactly as they
// were; the result is always a file the next start takes whole.
TEST_P(TapeStoreAppend, AddsAfterTheFilesOwnBytes) {
    const AppendCase& c = GetParam();
    if (c.old)
        WriteBytes(*c.old);
    // The file's size as a reading counts it, as the tape knows it once read.
    const TapeStore::LoadResult read = TapeStore::Load(path);
    const TapeFile::Rows tape{{"shown", "x"}, {"[ 7 ]", " 7.00"}, {"[ ENTER ]", " 7.00"}};
    const TapeStore::InPlace appended =
        TapeStore::AppendInPlace(path, TapeStore::MarkOf(path), read.size, tape, 1, c.limits);
    EXPECT_FALSE(appended.error.has_value()) << appended.error->toStdString();
    EXPECT_FALSE(appended.changed);
    EXPECT_EQ(appended.leftOut, c.leftOut);
    EXPECT_EQ(ReadBytes(), c.after);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("PaperData.txt")});
    // What the next save checks the file against is the file as it now is.
    EXPECT_EQ(appended.mark, TapeStore::MarkOf(path));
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
        AppendCase{"after byte-order marks alone, nothing between", QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"),
                   kRoomy, "\xEF\xBB\xBF\xEF\xBB\xBF" + kAdded, 0},
        AppendCase{"a last line that only begins like a byte-order mark gets its line end",
                   QByteArray("\xEF\xBB\xBF"
                              "a\xEF\xBB\xBF"),
                   kRoomy,
                   "\xEF\xBB\xBF"
                   "a\xEF\xBB\xBF\n" +
                       kAdded,
                   0},
        AppendCase{"an empty file", QByteArray(""), kRoomy, kAdded, 0},
        AppendCase{"no file: made", std::nullopt, kRoomy, kAdded, 0},
        // "a\t1\n" takes 4 bytes as the next start reads it.
        AppendCase{"a row past the byte limit is left out",
                   QByteArray("a\t1\n"),
                   {100, 20},
                   "a\t1\n[ 7 ]\t 7.00\n",
                   1},
        // The damaged byte is read back as three: 6 bytes, not 4, so the
        // 12 bytes of the first row would pass 17.
        AppendCase{"the byte limit counts the file as the next start does",
                   QByteArray("\xFF\t1\n"),
                   {100, 17},
                   "\xFF\t1\n",
                   2},
        AppendCase{"a row past the row limit is left out",
                   QByteArray("a\t1\nb\t2\n"),
                   {3, 1000},
                   "a\t1\nb\t2\n[ 7 ]\t 7.00\n",
                   1},
        AppendCase{"no room at all: the file stays as it is", QByteArray("a\t1"), {1, 1000}, "a\t1", 2}),
    NamedByRule{});

// A write that cannot be made whole (a full disk, here the file size limit)
// cuts the file back to its old length: no row cut in two, no temporary
// file, and why is said.
TEST_F(TapeStoreTest, AnAppendThatCannotBeMadeWholeIsCutBack) {
    const TapeFile::Rows tape{{"[ 7 ]", " 7.00"}, {"[ 8 ]", " 8.00"}};
    QByteArray old;
    for (int i = 0; i < 100; ++i)
        old += "[ 1 ]\t 1.00\n";
    WriteBytes(old);
    TapeStore::InPlace appended;
    {
        const FileSizeLimit limit(static_cast<rlim_t>(old.size() + 4));
        ASSERT_TRUE(limit.Holds());
        appended = TapeStore::AppendInPlace(path, TapeStore::MarkOf(path), std::nullopt, tape, 0, {});
    }
    ASSERT_TRUE(appended.error.has_value());
    EXPECT_TRUE(appended.error->contains(QString::fromLocal8Bit(std::strerror(EFBIG))))
        << appended.error->toStdString();
    EXPECT_EQ(ReadBytes(), old);
    EXPECT_EQ(appended.mark, TapeStore::MarkOf(path));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("PaperData.txt")});
}

struct ChangedFileCase {
    const char* rule;
    std::function<void(const QString& path, const QString& folder)> change;
};

void PrintTo(const ChangedFileCase& c, std::ostream* os) {
    *os << c.rule;
}

class TapeStoreChangedFile : public TapeStoreTest, public testing::WithParamInterface<ChangedFileCase> {};

// A file that is no longer the one the tape knows is never written: not
// the file put in its place, nor a file a link made since leads to.
TEST_P(TapeStoreChangedFile, IsLeftAsItIs) {
    WriteBytes("a\t1\n");
    const TapeStore::FileMark mark = TapeStore::MarkOf(path);
    const QString notes = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(notes);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("my notes\n");
    }
    GetParam().change(path, dir.path());
    const QByteArray before = ReadBytes();
    const TapeFile::Rows tape{{"[ 7 ]", " 7.00"}};
    const TapeStore::InPlace appended = TapeStore::AppendInPlace(path, mark, std::nullopt, tape, 0, {});
    EXPECT_TRUE(appended.changed);
    EXPECT_FALSE(appended.error.has_value());
    EXPECT_EQ(ReadBytes(), before);
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "my notes\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TapeStoreChangedFile,
    testing::Values(ChangedFileCase{"replaced by another file",
                                    [](const QString& path, const QString& folder) {
                                        const QString other = QDir(folder).filePath(QStringLiteral("other"));
                                        QFile file(other);
                                        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                                        file.write("b\t2\n"); // as long as the old one
                                        file.close();
                                        ASSERT_EQ(::rename(QFile::encodeName(other).constData(),
                                                           QFile::encodeName(path).constData()),
                                                  0);
                                    }},
                    ChangedFileCase{"made a link to another file",
                                    [](const QString& path, const QString& folder) {
                                        ASSERT_TRUE(QFile::remove(path));
                                        ASSERT_TRUE(QFile::link(
                                            QDir(folder).filePath(QStringLiteral("notes.txt")), path));
                                    }},
                    ChangedFileCase{"written by another program",
                                    [](const QString& path, const QString&) {
                                        QFile file(path);
                                        ASSERT_TRUE(file.open(QIODevice::Append));
                                        file.write("x\ty\n");
                                    }},
                    ChangedFileCase{"rewritten where it stands to the same length",
                                    [](const QString& path, const QString&) {
                                        QFile file(path);
                                        ASSERT_TRUE(file.open(QIODevice::WriteOnly)); // cut, then written
                                        file.write("b\t2\n");
                                    }},
                    ChangedFileCase{"removed", [](const QString& path,
                                                  const QString&) { ASSERT_TRUE(QFile::remove(path)); }},
                    ChangedFileCase{"a folder in its place",
                                    [](const QString& path, const QString& folder) {
                                        ASSERT_TRUE(QFile::remove(path));
                                        ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("PaperData.txt")));
                                    }}),
    NamedByRule{});

// Setting a file's times changes none of its bytes (touch, a backup tool, a
// sync client): the rows still go where the file stands.
TEST_F(TapeStoreTest, ATouchedFileTakesTheRowsInPlace) {
    WriteBytes("a\t1\n");
    const TapeStore::FileMark mark = TapeStore::MarkOf(path);
    const struct timespec times[2] = {{1000000000, 0}, {1000000000, 0}}; // in 2001
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    const TapeStore::InPlace appended =
        TapeStore::AppendInPlace(path, mark, std::nullopt, {{"[ 7 ]", " 7.00"}}, 0, {});
    EXPECT_FALSE(appended.changed);
    EXPECT_FALSE(appended.error.has_value()) << appended.error->toStdString();
    EXPECT_EQ(ReadBytes(), "a\t1\n[ 7 ]\t 7.00\n");
}

struct RaceCase {
    const char* rule;
    TapeStore::WriteStep at;
    // Another program's doing at that moment: its own bytes, or a file put
    // where the tape's was.
    std::function<void(const QString& path, const QString& folder)> other;
    bool changed;       // the rows went nowhere: the file is not the tape's
    QByteArray after;   // the file at the path afterwards
    QByteArray movedTo; // what a file moved away holds afterwards, if any
};

void PrintTo(const RaceCase& c, std::ostream* os) {
    *os << c.rule;
}

class TapeStoreRace : public TapeStoreTest, public testing::WithParamInterface<RaceCase> {};

const QByteArray kOld = "a\t1\n";
const QByteArray kRows = "[ 7 ]\t 7.00\n[ 8 ]\t 8.00\n";
const QByteArray kTheirs = "x\ty\n";

void AppendTheirs(const QString& path, const QString&) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::Append));
    ASSERT_EQ(file.write(kTheirs), kTheirs.size());
}

void PutAnotherFileThere(const QString& path, const QString& folder) {
    const QString other = QDir(folder).filePath(QStringLiteral("other"));
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("OTHER\n");
    file.close();
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()), 0);
}

void MoveAway(const QString& path, const QString& folder) {
    ASSERT_EQ(::rename(QFile::encodeName(path).constData(),
                       QFile::encodeName(QDir(folder).filePath(QStringLiteral("moved"))).constData()),
              0);
}

// Another program at work on the file while the rows are added: none of its
// bytes is written over or taken out, and the rows are either in the file
// that stands at the path, all of them, or not there at all (they then go
// beside it).
TEST_P(TapeStoreRace, KeepsEveryByteOfBoth) {
    const RaceCase& c = GetParam();
    WriteBytes(kOld);
    const TapeFile::Rows tape{{"[ 7 ]", " 7.00"}, {"[ 8 ]", " 8.00"}};
    int seen = 0;
    const WatchWriteSteps watch([&](TapeStore::WriteStep step) {
        if (step == c.at && seen++ == 0)
            c.other(path, dir.path());
    });
    const TapeStore::InPlace appended =
        TapeStore::AppendInPlace(path, TapeStore::MarkOf(path), std::nullopt, tape, 0, {});
    ASSERT_EQ(seen, 1);
    EXPECT_FALSE(appended.error.has_value()) << appended.error->toStdString();
    EXPECT_EQ(appended.changed, c.changed);
    EXPECT_EQ(ReadBytes(), c.after);
    if (!c.movedTo.isEmpty()) {
        QFile moved(dir.filePath(QStringLiteral("moved")));
        ASSERT_TRUE(moved.open(QIODevice::ReadOnly));
        EXPECT_EQ(moved.readAll(), c.movedTo);
    }
    // The next save never takes the file for the tape's alone.
    if (!c.changed) {
        EXPECT_NE(appended.mark, TapeStore::MarkOf(path));
    }
}

using Step = TapeStore::WriteStep;

INSTANTIATE_TEST_SUITE_P(
    Cases, TapeStoreRace,
    testing::Values(RaceCase{"a row added just before the rows are written goes before them",
                             Step::Locked,
                             AppendTheirs,
                             false,
                             kOld + kTheirs + kRows,
                             {}},
                    RaceCase{"a row added while the rows go to the disk stays after them",
                             Step::Written,
                             AppendTheirs,
                             false,
                             kOld + kRows + kTheirs,
                             {}},
                    RaceCase{"a row added before the file is checked stays after them",
                             Step::OnDisk,
                             AppendTheirs,
                             false,
                             kOld + kRows + kTheirs,
                             {}},
                    RaceCase{"another file put in its place before the rows are written",
                             Step::Locked,
                             PutAnotherFileThere,
                             true,
                             "OTHER\n",
                             {}},
                    RaceCase{"another file put in its place after the rows are written",
                             Step::Written,
                             PutAnotherFileThere,
                             true,
                             "OTHER\n",
                             {}},
                    RaceCase{"moved away after the rows are written: they are taken out of it", Step::Written,
                             MoveAway, true, "<unreadable>", kOld},
                    RaceCase{"cut by another program after the rows are written",
                             Step::OnDisk,
                             [](const QString& path, const QString&) {
                                 ASSERT_EQ(::truncate(QFile::encodeName(path).constData(), 0), 0);
                             },
                             true,
                             "",
                             {}}),
    NamedByRule{});

// A write that fails once another program has added bytes after the rows'
// first ones: only the rows' own bytes could be taken out, and they are not
// the file's last, so the file keeps both and the error says so.
TEST_F(TapeStoreTest, AFailedAppendNeverCutsAnotherProgramsRow) {
    WriteBytes(kOld);
    const TapeFile::Rows tape{{"[ 7 ]", " 7.00"}, {"[ 8 ]", " 8.00"}};
    TapeStore::InPlace appended;
    {
        const FileSizeLimit limit(static_cast<rlim_t>(kOld.size() + 4));
        ASSERT_TRUE(limit.Holds());
        const WatchWriteSteps watch([&](TapeStore::WriteStep step) {
            if (step != TapeStore::WriteStep::Written)
                return;
            // The other program is under no limit.
            rlimit none{};
            ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &none), 0);
            none.rlim_cur = none.rlim_max;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &none), 0);
            AppendTheirs(path, {});
        });
        appended = TapeStore::AppendInPlace(path, TapeStore::MarkOf(path), std::nullopt, tape, 0, {});
    }
    ASSERT_TRUE(appended.error.has_value());
    EXPECT_FALSE(appended.untouched);
    EXPECT_TRUE(appended.error->contains(QStringLiteral("Another program wrote to it")))
        << appended.error->toStdString();
    EXPECT_EQ(ReadBytes(), kOld + kRows.left(4) + kTheirs);
}

struct ReplaceRaceCase {
    const char* rule;
    std::optional<QByteArray> old; // nothing: no file when the tape read
    std::function<void(const QString& path, const QString& folder)> other;
    QByteArray after;
};

void PrintTo(const ReplaceRaceCase& c, std::ostream* os) {
    *os << c.rule;
}

class TapeStoreReplaceRace : public TapeStoreTest, public testing::WithParamInterface<ReplaceRaceCase> {};

// A file another program makes or writes while the tape replaces the file is
// never replaced: the tape is not written there, and nothing is left behind.
TEST_P(TapeStoreReplaceRace, LeavesTheOtherProgramsFile) {
    const ReplaceRaceCase& c = GetParam();
    if (c.old)
        WriteBytes(*c.old);
    const WatchWriteSteps watch([&](TapeStore::WriteStep step) {
        if (step == TapeStore::WriteStep::ReplacementOnDisk)
            c.other(path, dir.path());
    });
    const TapeStore::Replaced replaced =
        TapeStore::ReplaceWhole(path, TapeStore::MarkOf(path), {{"[ 7 ]", " 7.00"}});
    EXPECT_TRUE(replaced.changed);
    EXPECT_FALSE(replaced.error.has_value());
    EXPECT_EQ(ReadBytes(), c.after);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("PaperData.txt")});
}

INSTANTIATE_TEST_SUITE_P(Cases, TapeStoreReplaceRace,
                         testing::Values(ReplaceRaceCase{"made where there was none", std::nullopt,
                                                         [](const QString& path, const QString&) {
                                                             QFile file(path);
                                                             ASSERT_TRUE(file.open(QIODevice::NewOnly));
                                                             file.write(kTheirs);
                                                         },
                                                         kTheirs},
                                         ReplaceRaceCase{"written to", kOld, AppendTheirs, kOld + kTheirs}),
                         NamedByRule{});

// What a replacement leaves is what the next save checks against.
TEST_F(TapeStoreTest, AReplacedFileIsMarkedAsItNowIs) {
    WriteBytes(kOld);
    const TapeStore::Replaced replaced =
        TapeStore::ReplaceWhole(path, TapeStore::MarkOf(path), {{"[ 7 ]", " 7.00"}});
    ASSERT_FALSE(replaced.error.has_value()) << replaced.error->toStdString();
    EXPECT_EQ(ReadBytes(), "[ 7 ]\t 7.00\n");
    EXPECT_EQ(replaced.mark, TapeStore::MarkOf(path));
}

// Saves the tape beside the file at path, ended as soon as a file it writes
// grows past `bytes`; never returns.
[[noreturn]] void SaveBesideUnderALimit(const QString& path, const TapeFile::Rows& tape, rlim_t bytes) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    std::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
    TapeStore::SaveBeside(path, tape, 0);
    std::_Exit(0);
}

// A save beside that is ended while it writes (here by the file size
// limit's signal, as a kill would end it) leaves no file under the new
// name, rather than one cut in the middle of a row.
TEST_F(TapeStoreTest, ASaveBesideEndedWhileItWritesLeavesNoPartOfIt) {
    WriteBytes(kOld);
    const TapeFile::Rows tape(20000, TapeFile::Row{"[ 1 ]", " 1.00"}); // 240,000 bytes
    // Forked as it stands, so that the child writes in this test's folder.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(SaveBesideUnderALimit(path, tape, 100000), testing::KilledBySignal(SIGXFSZ), "");
    GTEST_FLAG_SET(death_test_style, style);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("PaperData 20*.txt")}, QDir::Files | QDir::Hidden),
              QStringList{});
    EXPECT_EQ(ReadBytes(), kOld);
}

// A save to a slow disk is told from a stuck one by the pieces it gets
// done: the count of the file an append reads through, the append's write
// and each piece of a file beside.
TEST_F(TapeStoreTest, EverySlowStepNotesItsProgress) {
    WriteBytes(QByteArray(200000, 'a') + "\n"); // 4 pieces of 64 KiB to count
    unsigned before = SaveProgress::Count();
    const TapeStore::InPlace appended = TapeStore::AppendInPlace(path, TapeStore::MarkOf(path), std::nullopt,
                                                                 {{"[ 7 ]", " 7.00"}}, 0, {1000, 500000});
    ASSERT_FALSE(appended.error.has_value()) << appended.error->toStdString();
    EXPECT_GE(SaveProgress::Count() - before, 4u + 1u);

    const TapeFile::Rows tape(300000, TapeFile::Row{"[ 1 ]", " 1.00"}); // 3.6 MB: 4 pieces of 1 MiB
    before = SaveProgress::Count();
    const TapeStore::Beside made = TapeStore::SaveBeside(path, tape, 0);
    ASSERT_FALSE(made.error.has_value()) << made.error->toStdString();
    EXPECT_GE(SaveProgress::Count() - before, 4u);
}

// The rows a file may not take go to a new file beside it, named after it
// and never written over an existing one.
TEST_F(TapeStoreTest, RowsGoBesideTheFileInANewOne) {
    WriteBytes("o\n");
    const TapeFile::Rows tape{{"a", "1"}, {"[ 7 ]", " 7.00"}};
    const TapeStore::Beside first = TapeStore::SaveBeside(path, tape, 1);
    const TapeStore::Beside second = TapeStore::SaveBeside(path, tape, 0);
    ASSERT_FALSE(first.error.has_value()) << first.error->toStdString();
    ASSERT_FALSE(second.error.has_value()) << second.error->toStdString();
    EXPECT_NE(first.path, second.path);
    for (const QString& made : {first.path, second.path}) {
        EXPECT_EQ(QFileInfo(made).absolutePath(), QFileInfo(path).absolutePath());
        EXPECT_TRUE(QFileInfo(made).fileName().startsWith(QStringLiteral("PaperData 20")));
        EXPECT_TRUE(made.endsWith(QStringLiteral(".txt")));
    }
    const auto bytes = [](const QString& at) {
        QFile file(at);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    };
    EXPECT_EQ(bytes(first.path), "[ 7 ]\t 7.00\n");
    EXPECT_EQ(bytes(second.path), "a\t1\n[ 7 ]\t 7.00\n");
    EXPECT_EQ(first.mark, TapeStore::MarkOf(first.path));
    EXPECT_EQ(ReadBytes(), "o\n");
}

// A reading given the file's length when the tape opened it reads no row
// added after that: rows saved meanwhile are on the tape already.
TEST_F(TapeStoreTest, ReadsNoFurtherThanTheLengthGiven) {
    WriteBytes("a\t1\nb\t2\n[ 7 ]\t 7.00\n");
    const TapeStore::LoadResult read = TapeStore::Load(path, 1000, 100, {}, 8);
    EXPECT_EQ(read.status, LoadStatus::Loaded);
    EXPECT_EQ(read.rows, (TapeFile::Rows{{"a", "1"}, {"b", "2"}}));
}

} // namespace
