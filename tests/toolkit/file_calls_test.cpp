// A write of all of some bytes, as the tape, its saves beside it and the
// data folder's lock file write: what lands in the file when the system
// interrupts a write, cuts it short, takes nothing or refuses, and when the
// disk is full.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/file_size_limit.h"
#include "support/rule_name.h"
#include "toolkit/file_calls.h"
#include "toolkit/unique_fd.h"

// What the system answers the writes to one descriptor, one answer a call,
// as it answers them under load, on a signal or on a failing disk; every
// other call of the process goes to the system as usual.
namespace Scripted {

struct Answer {
    enum class Kind { Interrupted, Short, Nothing, Refused };
    Kind kind;
    std::size_t bytes = 0; // Short: the most it takes
    int error = 0;         // Refused: why
};

constexpr Answer kInterrupted{Answer::Kind::Interrupted};
constexpr Answer kNothing{Answer::Kind::Nothing};
constexpr Answer Short(std::size_t bytes) {
    return {Answer::Kind::Short, bytes};
}
constexpr Answer Refused(int error) {
    return {Answer::Kind::Refused, 0, error};
}

std::atomic<int> fd{-1};
// Read and moved on only by the writing test, while `fd` is set.
std::vector<Answer> answers;
std::size_t next = 0;

template <typename Function> Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// `system` writes at most the given number of bytes.
template <typename System> ssize_t Answered(int to, std::size_t size, System system) {
    if (to < 0 || to != fd.load() || next == answers.size())
        return system(size);
    const Answer answer = answers[next++];
    switch (answer.kind) {
    case Answer::Kind::Interrupted:
        errno = EINTR;
        return -1;
    case Answer::Kind::Short:
        return system(std::min(size, answer.bytes));
    case Answer::Kind::Nothing:
        return 0;
    case Answer::Kind::Refused:
        errno = answer.error;
        return -1;
    }
    return -1;
}

} // namespace Scripted

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    static const auto system = Scripted::Next<ssize_t (*)(int, const void*, size_t)>("write");
    return Scripted::Answered(fd, size, [&](size_t n) { return system(fd, data, n); });
}

extern "C" ssize_t pwrite(int fd, const void* data, size_t size, off_t at) {
    static const auto system = Scripted::Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return Scripted::Answered(fd, size, [&](size_t n) { return system(fd, data, n, at); });
}

extern "C" ssize_t pwrite64(int fd, const void* data, size_t size, off_t at) {
    static const auto system = Scripted::Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64");
    return Scripted::Answered(fd, size, [&](size_t n) { return system(fd, data, n, at); });
}

extern "C" ssize_t send(int fd, const void* data, size_t size, int flags) {
    static const auto system = Scripted::Next<ssize_t (*)(int, const void*, size_t, int)>("send");
    return Scripted::Answered(fd, size, [&](size_t n) { return system(fd, data, n, flags); });
}

namespace {

// More than two pieces, no two pieces alike: a piece written twice, left
// out or put in the wrong place shows.
std::string Pattern() {
    std::string bytes(2 * FileCalls::kWritePiece + 12345, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>('a' + (i * 7 + i / 4093) % 26);
    return bytes;
}

std::string Contents(const std::string& path) {
    const UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    std::string read;
    char piece[65536];
    for (ssize_t got; fd && (got = ::read(fd.get(), piece, sizeof piece)) > 0;)
        read.append(piece, static_cast<std::size_t>(got));
    return read;
}

void WriteFile(const std::string& path, std::string_view text) {
    const UniqueFd fd(open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    ASSERT_TRUE(fd);
    ASSERT_EQ(::write(fd.get(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// The three ways bytes are written: appended to a file that holds a line,
// into a file at an offset (over its tail), and through a socket.
enum class Way { Appended, At, Sent };

struct WriteCase {
    const char* rule;
    std::vector<Scripted::Answer> answers;
    int toldError;      // what the teller of pieces says after the first: 0 goes on
    int error;          // what the write returns
    std::size_t landed; // how many of the bytes are written, from their start
};

struct Row {
    WriteCase write;
    Way way;
    std::string rule;
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << row.rule;
}

class FileCallsWrite : public testing::TestWithParam<Row> {
  protected:
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }
    void TearDown() override {
        Scripted::fd = -1;
        Scripted::answers.clear();
        Scripted::next = 0;
    }

    // The bytes written `way`, with the system answering as scripted: what
    // the write returns, what arrived (after what was there before), and
    // how many bytes the teller of pieces was told of.
    int Write(const std::string& bytes, std::string& arrived, std::size_t& told) {
        const WriteCase& row = GetParam().write;
        const auto teller = [&told, &row](std::size_t taken) {
            const bool first = told == 0;
            told += taken;
            return first ? row.toldError : 0;
        };
        Scripted::answers = row.answers;
        if (GetParam().way == Way::Sent) {
            int ends[2];
            if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
                return -2;
            UniqueFd writer(ends[0]);
            const UniqueFd reader(ends[1]);
            // Read as it comes: the socket holds much less than the bytes.
            std::thread reading([&] {
                char piece[65536];
                for (ssize_t got; (got = ::read(reader.get(), piece, sizeof piece)) > 0;)
                    arrived.append(piece, static_cast<std::size_t>(got));
            });
            Scripted::fd = writer.get();
            const int error = FileCalls::SendAll(writer.get(), bytes);
            Scripted::fd = -1;
            writer.Reset();
            reading.join();
            return error;
        }
        const std::string path = folder_.filePath(QStringLiteral("file")).toStdString();
        WriteFile(path, "before\n");
        int error = 0;
        {
            const bool at = GetParam().way == Way::At;
            const UniqueFd fd(open(path.c_str(), O_WRONLY | O_CLOEXEC | (at ? 0 : O_APPEND)));
            if (!fd)
                return -2;
            Scripted::fd = fd.get();
            error = at ? FileCalls::WriteAllAt(fd.get(), bytes, 3, teller)
                       : FileCalls::WriteAll(fd.get(), bytes, teller);
            Scripted::fd = -1;
        }
        arrived = Contents(path);
        return error;
    }

  private:
    QTemporaryDir folder_;
};

TEST_P(FileCallsWrite, WhatLands) {
    const WriteCase& row = GetParam().write;
    const Way way = GetParam().way;
    const std::string bytes = Pattern();
    std::string arrived;
    std::size_t told = 0;
    EXPECT_EQ(Write(bytes, arrived, told), row.error);
    const std::string landed = bytes.substr(0, row.landed);
    switch (way) {
    case Way::Appended:
        EXPECT_TRUE(arrived == "before\n" + landed) << "the file holds " << arrived.size() << " bytes";
        break;
    case Way::At:
        // Written over the file's tail from the offset on; the tail stays
        // where nothing reached it.
        EXPECT_TRUE(arrived ==
                    "bef" + landed + std::string("ore\n").substr(std::min<std::size_t>(4, row.landed)))
            << "the file holds " << arrived.size() << " bytes";
        break;
    case Way::Sent:
        EXPECT_TRUE(arrived == landed) << arrived.size() << " bytes arrived";
        break;
    }
    if (way != Way::Sent) {
        EXPECT_EQ(told, row.landed) << "each piece written is told once";
    }
}

const WriteCase kWrites[] = {
    {"all of it, in pieces", {}, 0, 0, 2 * FileCalls::kWritePiece + 12345},
    {"interrupted before taking anything: written again",
     {Scripted::kInterrupted, Scripted::Short(5), Scripted::kInterrupted},
     0,
     0,
     2 * FileCalls::kWritePiece + 12345},
    {"cut short: the rest follows",
     {Scripted::Short(1), Scripted::Short(4096), Scripted::Short(FileCalls::kWritePiece - 1)},
     0,
     0,
     2 * FileCalls::kWritePiece + 12345},
    {"took nothing, as a full disk may answer: -1, what went before kept",
     {Scripted::Short(100), Scripted::kNothing},
     0,
     -1,
     100},
    {"refused after a piece cut short: the error, what went before kept",
     {Scripted::Short(100), Scripted::Refused(EIO)},
     0,
     EIO,
     100},
    {"refused at once: the error, nothing written", {Scripted::Refused(ENOSPC)}, 0, ENOSPC, 0},
    {"the teller of pieces ends it: its number, the rest unwritten",
     {Scripted::Short(10)},
     ESPIPE,
     ESPIPE,
     10},
};

std::vector<Row> Rows() {
    std::vector<Row> rows;
    for (const WriteCase& writeCase : kWrites) {
        rows.push_back({writeCase, Way::Appended, std::string("appended: ") + writeCase.rule});
        rows.push_back({writeCase, Way::At, std::string("at an offset: ") + writeCase.rule});
        if (writeCase.toldError == 0) // a send tells no pieces
            rows.push_back({writeCase, Way::Sent, std::string("sent: ") + writeCase.rule});
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Cases, FileCallsWrite, testing::ValuesIn(Rows()), NamedByRule{});

// The system's own faults, unscripted: a disk that is full from the start,
// one that fills in the middle of a piece (a file-size limit cuts the write
// short, then refuses), and a reader that has gone.
TEST(FileCalls, FullDiskAndGonePeer) {
    const std::string bytes = Pattern();
    {
        const UniqueFd full(open("/dev/full", O_WRONLY | O_CLOEXEC));
        ASSERT_TRUE(full);
        EXPECT_EQ(FileCalls::WriteAll(full.get(), bytes), ENOSPC);
        EXPECT_EQ(FileCalls::WriteAllAt(full.get(), bytes, 0), ENOSPC);
    }
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string path = folder.filePath(QStringLiteral("limited")).toStdString();
    for (const bool at : {false, true}) {
        SCOPED_TRACE(at ? "at an offset" : "appended");
        WriteFile(path, "");
        const UniqueFd fd(open(path.c_str(), O_WRONLY | O_CLOEXEC | (at ? 0 : O_APPEND)));
        ASSERT_TRUE(fd);
        int error = 0;
        {
            const FileSizeLimit limit(1000);
            ASSERT_TRUE(limit.Holds());
            error = at ? FileCalls::WriteAllAt(fd.get(), bytes, 0) : FileCalls::WriteAll(fd.get(), bytes);
        }
        EXPECT_EQ(error, EFBIG);
        EXPECT_TRUE(Contents(path) == bytes.substr(0, 1000)) << "the bytes up to the limit, in order";
    }
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    const UniqueFd writer(ends[0]);
    close(ends[1]);
    EXPECT_EQ(FileCalls::SendAll(writer.get(), bytes), EPIPE) << "and no SIGPIPE ends the process";
}

} // namespace
