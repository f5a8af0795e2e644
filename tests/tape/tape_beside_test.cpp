// A save beside the tape file, ended by a kill where the file system makes
// no file without a name, and what the next start clears of it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>
#include <cstddef>
#include <map>
#include <vector>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "support/rule_name.h"
#include "support/tape_write_watch.h"
#include "tape/tape_beside.h"

namespace {

using Step = TapeStore::WriteStep;

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned kArch = 0;
#endif

// From here on this process's system calls answer as a file system that
// makes no file without a name (O_TMPFILE: EOPNOTSUPP) would, and, without
// `links`, one that has no hard links (EPERM). False where it cannot be
// had.
bool LikeAnOlderFileSystem(bool links) {
    const auto deny = [](unsigned errorNumber) {
        return sock_filter BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (errorNumber & SECCOMP_RET_DATA));
    };
    const sock_filter allow = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    const sock_filter loadNumber = BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr));
    constexpr unsigned kUnnamed = O_TMPFILE & ~O_DIRECTORY;
    std::vector<sock_filter> filter{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        allow,
    };
    // An open whose flags (argument `flagsAt`) ask for a file without a name.
    const auto denyUnnamed = [&](long call, int flagsAt) {
        filter.push_back(loadNumber);
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call), 0, 4));
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS,
                                  static_cast<unsigned>(offsetof(struct seccomp_data, args) +
                                                        static_cast<std::size_t>(flagsAt) * sizeof(__u64))));
        filter.push_back(BPF_STMT(BPF_ALU | BPF_AND | BPF_K, kUnnamed));
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kUnnamed, 0, 1));
        filter.push_back(deny(EOPNOTSUPP));
    };
    const auto denyCall = [&](long call) {
        filter.push_back(loadNumber);
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call), 0, 1));
        filter.push_back(deny(EPERM));
    };
    denyUnnamed(SYS_openat, 2);
#ifdef SYS_open
    denyUnnamed(SYS_open, 1);
#endif
    if (!links) {
        denyCall(SYS_linkat);
#ifdef SYS_link
        denyCall(SYS_link);
#endif
    }
    filter.push_back(allow);
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return kArch != 0 && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) == 0;
}

// Saves the rows beside the file at path on such a file system, ended by
// SIGKILL as soon as the save reaches `at`; never returns.
[[noreturn]] void SaveBesideKilledAt(const QString& path, const TapeFile::Rows& rows, bool links, Step at) {
    if (!LikeAnOlderFileSystem(links))
        std::_Exit(2);
    const WatchWriteSteps watch([at](Step step) {
        if (step == at)
            raise(SIGKILL);
    });
    TapeStore::SaveBeside(path, rows, 0);
    std::_Exit(0);
}

const QByteArray kOld = "a\t1\n";
const TapeFile::Rows kTape{{"[ 7 ]", " 7.00"}, {"[ 8 ]", " 8.00"}};
const QByteArray kTapeText = "[ 7 ]\t 7.00\n[ 8 ]\t 8.00\n";
const QString kDecoyStamp = QStringLiteral("PaperData 2026-01-02 03.04.05.txt");

struct KillCase {
    const char* rule;
    bool links;
    Step at;
    int cleared; // temporary files the next start clears
    bool named;  // the rows stand under their own name afterwards
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.rule;
}

class TapeBesideTest : public testing::Test {
  protected:
    QTemporaryDir dir;
    QString path;
    // What each decoy was: its bytes, or what it is when it has none.
    std::map<QString, QByteArray> decoys;

    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("PaperData.txt"));
        Write(path, kOld);
        Write(dir.filePath(QStringLiteral("notes.txt")), "my notes\n");
        // Other programs' files named as a save's temporaries are.
        Decoy(QStringLiteral(".0badf00d"), "someone's notes\n");
        Decoy(QStringLiteral(".0000abcd"), "");
        Decoy(QStringLiteral(".cafe0001"), "x\t1\n\n[unfinished save 12345678]\n"); // another's mark
        const QString linked = dir.filePath(kDecoyStamp + QStringLiteral(".cafe0002"));
        ASSERT_EQ(link(QFile::encodeName(dir.filePath(QStringLiteral("notes.txt"))).constData(),
                       QFile::encodeName(linked).constData()),
                  0);
        decoys[linked] = "my notes\n";
        const QString symbolic = dir.filePath(kDecoyStamp + QStringLiteral(".cafe0003"));
        ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("notes.txt")), symbolic));
        decoys[symbolic] = "my notes\n";
        ASSERT_TRUE(QDir(dir.path()).mkdir(kDecoyStamp + QStringLiteral(".cafe0004")));
        decoys[dir.filePath(kDecoyStamp + QStringLiteral(".cafe0004"))] = "<folder>";
        if (geteuid() == 0) {
            // Marked as a save of ours marks it, but another user's.
            const QString theirs = Decoy(QStringLiteral(".cafe0005"), "x\t1\n\n[unfinished save cafe0005]\n");
            ASSERT_EQ(chown(QFile::encodeName(theirs).constData(), 65534, 65534), 0);
        }
    }

    static void Write(const QString& at, const QByteArray& bytes) {
        QFile file(at);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QString Decoy(const QString& end, const QByteArray& bytes) {
        const QString at = dir.filePath(kDecoyStamp + end);
        Write(at, bytes);
        decoys[at] = bytes;
        return at;
    }

    static QByteArray Bytes(const QString& at) {
        if (QFileInfo(at).isDir())
            return "<folder>";
        QFile file(at);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }

    // The files a save made, by the names they have: temporary ones
    // ("….txt.1a2b3c4d") and their own ("….txt").
    QStringList Made(bool temporary) const {
        QStringList made;
        for (const QString& name :
             QDir(dir.path())
                 .entryList(QDir::Files | QDir::Dirs | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
            const QString at = dir.filePath(name);
            if (decoys.count(at) != 0 || !name.startsWith(QStringLiteral("PaperData 2")))
                continue;
            if (name.endsWith(QStringLiteral(".txt")) != temporary)
                made << name;
        }
        return made;
    }
};

class TapeBesideKilled : public TapeBesideTest, public testing::WithParamInterface<KillCase> {};

// Wherever the kill lands, the next start leaves no temporary file of the
// save behind: one whose rows never had their name is removed, one named
// already keeps its rows under that name, whole and without its mark. No
// file that is not provably such a temporary is touched, whatever its name.
TEST_P(TapeBesideKilled, TheNextStartLeavesNoTemporaryBehind) {
    const KillCase& c = GetParam();
    const TapeFile::Rows rows = kTape;
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(SaveBesideKilledAt(path, rows, c.links, c.at), testing::KilledBySignal(SIGKILL), "");
    GTEST_FLAG_SET(death_test_style, style);

    EXPECT_EQ(TapeStore::ClearUnfinishedSaves(path), c.cleared);
    EXPECT_EQ(Made(true), QStringList{});
    const QStringList named = Made(false);
    if (c.named) {
        ASSERT_EQ(named.size(), 1);
        EXPECT_EQ(Bytes(dir.filePath(named[0])), kTapeText);
    } else {
        EXPECT_EQ(named, QStringList{});
    }
    for (const auto& [at, bytes] : decoys)
        EXPECT_EQ(Bytes(at), bytes) << at.toStdString();
    EXPECT_EQ(Bytes(dir.filePath(QStringLiteral("notes.txt"))), "my notes\n");
    EXPECT_EQ(Bytes(path), kOld);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TapeBesideKilled,
    testing::Values(KillCase{"made and marked: removed", true, Step::BesideMade, 1, false},
                    KillCase{"written: removed", true, Step::BesideWritten, 1, false},
                    KillCase{"on the disk: removed", true, Step::BesideOnDisk, 1, false},
                    KillCase{"linked under its name with its mark: finished", true, Step::BesideNamed, 1,
                             true},
                    KillCase{"finished: nothing left", true, Step::BesideFinished, 0, true},
                    KillCase{"no links, on the disk: removed", false, Step::BesideOnDisk, 1, false},
                    KillCase{"no links, renamed: nothing left", false, Step::BesideNamed, 0, true}),
    NamedByRule{});

// Not ended, the save takes either way to the same end: the rows under
// their own name, no temporary file and nothing for a start to clear.
TEST_F(TapeBesideTest, ASaveNotEndedLeavesNothingToClear) {
    for (const bool links : {true, false}) {
        SCOPED_TRACE(links ? "links" : "no links");
        const std::string style = GTEST_FLAG_GET(death_test_style);
        GTEST_FLAG_SET(death_test_style, "fast");
        EXPECT_EXIT(SaveBesideKilledAt(path, kTape, links, Step::Locked), testing::ExitedWithCode(0), "");
        GTEST_FLAG_SET(death_test_style, style);
        EXPECT_EQ(TapeStore::ClearUnfinishedSaves(path), 0);
        EXPECT_EQ(Made(true), QStringList{});
        const QStringList named = Made(false);
        ASSERT_EQ(named.size(), 1);
        EXPECT_EQ(Bytes(dir.filePath(named[0])), kTapeText);
        ASSERT_TRUE(QFile::remove(dir.filePath(named[0])));
    }
}

} // namespace
