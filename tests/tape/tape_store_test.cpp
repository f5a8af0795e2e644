#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <string>

#include <sys/stat.h>

#include "support/file_size_limit.h"
#include "support/rule_name.h"
#include "tape/tape_store.h"

using TapeStore::LoadStatus;
using TapeStore::SaveDecision;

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

// A row as the tape writes it, so the file is as large read as written.
struct WantedCase {
    const char* rule;
    QByteArray bytes;
    TapeStore::LoadWanted wanted;
    LoadStatus status;
    std::size_t rows;
};

void PrintTo(const WantedCase& c, std::ostream* os) {
    *os << c.rule;
}

class TapeStoreWanted : public TapeStoreTest, public testing::WithParamInterface<WantedCase> {};

// A load that runs on another thread is told what is still wanted of it: a
// tape cleared while its file is read needs only to know whether the file
// may be replaced; a quit wants nothing and must not wait for the reading.
TEST_P(TapeStoreWanted, DoesOnlyWhatIsWanted) {
    const WantedCase& c = GetParam();
    WriteBytes(c.bytes);
    const std::atomic<TapeStore::LoadWanted> wanted{c.wanted};
    const TapeStore::LoadResult loaded = TapeStore::Load(path, 100, 3, &wanted);
    EXPECT_EQ(loaded.status, c.status);
    EXPECT_EQ(loaded.rows.size(), c.rows);
}

INSTANTIATE_TEST_SUITE_P(Cases, TapeStoreWanted,
                         testing::Values(WantedCase{"rows wanted: made", "a\t1\nb\t2\n",
                                                    TapeStore::LoadWanted::Rows, LoadStatus::Loaded, 2},
                                         WantedCase{"status only: none made", "a\t1\nb\t2\n",
                                                    TapeStore::LoadWanted::StatusOnly, LoadStatus::Loaded, 0},
                                         WantedCase{"status only: too many lines still refused",
                                                    "a\nb\nc\nd\n", TapeStore::LoadWanted::StatusOnly,
                                                    LoadStatus::TooLarge, 0},
                                         WantedCase{"nothing wanted: given up", "a\t1\nb\t2\n",
                                                    TapeStore::LoadWanted::Nothing, LoadStatus::Stopped, 0}),
                         NamedByRule{});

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
// line end. Within the limit read, over it written: refused, or the next
// start would refuse what this one saved.
TEST_F(TapeStoreTest, FileLargerOnceWrittenIsRefused) {
    const struct {
        QByteArray bytes;
        qint64 written;
    } cases[] = {{"\xFF\xFF\tx\n", 9}, {"ab\ncd", 8}};
    for (const auto& c : cases) {
        WriteBytes(c.bytes);
        EXPECT_EQ(TapeStore::Load(path, c.written).status, LoadStatus::Loaded) << c.bytes.toStdString();
        const TapeStore::LoadResult over = TapeStore::Load(path, c.written - 1);
        EXPECT_EQ(over.status, LoadStatus::TooLarge) << c.bytes.toStdString();
        EXPECT_TRUE(over.rows.empty());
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

struct DecideCase {
    const char* rule;
    LoadStatus status;
    bool changed;
    SaveDecision decision;
};

void PrintTo(const DecideCase& c, std::ostream* os) {
    *os << c.rule;
}

class TapeStoreDecide : public testing::TestWithParam<DecideCase> {};

TEST_P(TapeStoreDecide, WhatClosingDoesWithTheFile) {
    EXPECT_EQ(TapeStore::DecideSave(GetParam().status, GetParam().changed), GetParam().decision);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TapeStoreDecide,
    testing::Values(
        DecideCase{"no file yet, unchanged: an empty one made", LoadStatus::Missing, false,
                   SaveDecision::Write},
        DecideCase{"no file yet, changed: written", LoadStatus::Missing, true, SaveDecision::Write},
        DecideCase{"read whole, unchanged: kept as it is", LoadStatus::Loaded, false, SaveDecision::Keep},
        DecideCase{"read whole, changed: written", LoadStatus::Loaded, true, SaveDecision::Write},
        DecideCase{"unreadable, changed: written", LoadStatus::Unreadable, true, SaveDecision::Write},
        DecideCase{"unreadable, unchanged: kept", LoadStatus::Unreadable, false, SaveDecision::Keep},
        DecideCase{"read in part, unchanged: kept", LoadStatus::Partial, false, SaveDecision::Keep},
        DecideCase{"read in part, changed: written", LoadStatus::Partial, true, SaveDecision::Write},
        DecideCase{"too large, unchanged: kept", LoadStatus::TooLarge, false, SaveDecision::Keep},
        DecideCase{"too large, changed: refused", LoadStatus::TooLarge, true, SaveDecision::Refuse},
        DecideCase{"not a regular file, unchanged: kept", LoadStatus::NotRegular, false, SaveDecision::Keep},
        DecideCase{"not a regular file, changed: refused", LoadStatus::NotRegular, true,
                   SaveDecision::Refuse},
        DecideCase{"reading given up, changed: kept", LoadStatus::Stopped, true, SaveDecision::Keep}),
    NamedByRule{});

} // namespace
