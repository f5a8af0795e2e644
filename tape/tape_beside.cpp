#include "tape_beside.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tape_file_lock.h"
#include "tape_write_steps.h"
#include "tape_write_texts.h"
#include "toolkit/file_calls.h"
#include "toolkit/guarded_file.h"
#include "toolkit/save_progress.h"
#include "toolkit/unique_fd.h"

namespace TapeStore {

namespace {

// The most names tried for the new file: "(2)" to "(100)" after the first.
constexpr int kMostNames = 100;
constexpr std::size_t kHexDigits = 8;

// The last line of a file under a temporary name until it has its own:
// a line no row makes (a row always holds a Tab), naming the temporary.
constexpr std::string_view kMarkHead = "\n[unfinished save ";
constexpr std::string_view kMarkTail = "]\n";
constexpr std::size_t kMarkBytes = kMarkHead.size() + kHexDigits + kMarkTail.size();

// The local time, as the new file's name gives it: "2026-12-14 11.30.05".
// Through the C library alone: a save at the process's end (exit() from
// inside the event loop, the window system gone) runs while the toolkit's
// own time zone and calendar data may be destroyed already.
QString LocalStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char stamp[32] = "0000-00-00 00.00.00";
    if (localtime_r(&now, &local) != nullptr)
        std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &local);
    return QString::fromLatin1(stamp);
}

std::string UnfinishedMark(std::string_view hex) {
    std::string mark(kMarkHead);
    mark += hex;
    mark += kMarkTail;
    return mark;
}

// Writes all of text at `at` of a file no one else writes, each piece told
// as progress: 0, or the error number (-1: a write that took nothing, as on
// a full disk).
int WriteAt(int fd, std::string_view text, std::int64_t at) {
    return FileCalls::WriteAllAt(fd, text, at, [](std::size_t) {
        SaveProgress::Note();
        return 0;
    });
}

// One save beside, as SaveBeside says, step by step. Each step returns
// whether the save goes on; the one that ends it has said why.
class BesideWriter {
  public:
    BesideWriter(const QString& path, const TapeFile::Rows& rows, std::size_t first) {
        // Made before any file is: short of memory, nothing is left behind.
        for (std::size_t i = first; i < rows.size(); ++i) {
            TapeFile::AddLine(text_, rows[i]);
            out_.size = out_.size.With(rows[i]);
        }
        const QFileInfo info(path);
        folder_ = info.absoluteDir();
        base_ = info.completeBaseName();
        suffix_ = info.suffix();
        stamp_ = LocalStamp();
    }

    Beside Run() {
        if (!Make() || !Write() || !PutOnDisk() || !AskMark() || !Name())
            Discard();
        return std::move(out_);
    }

  private:
    QString NameFor(int n) const {
        return n == 1 ? QStringLiteral("%1 %2.%3").arg(base_, stamp_, suffix_)
                      : QStringLiteral("%1 %2 (%3).%4").arg(base_, stamp_, QString::number(n), suffix_);
    }

    bool Fail(const QString& why) {
        out_.error = QStringLiteral("The new file beside it could not be written: %1").arg(why);
        return false;
    }

    // A new file open to read and write: without a name where the file
    // system allows it, else under a temporary one, marked at once as an
    // unfinished save's and locked, so that the start of a copy on another
    // computer sharing the folder does not clear it meanwhile.
    bool Make() {
        fd_ = UniqueFd(open(QFile::encodeName(folder_.absolutePath()).constData(),
                            O_TMPFILE | O_RDWR | O_CLOEXEC, 0666));
        int error = fd_ ? 0 : errno;
        if (error == EOPNOTSUPP || error == EISDIR || error == EINVAL)
            error = MakeNamed();
        if (error != 0) {
            out_.error =
                QStringLiteral("No new file could be made beside it (%1).").arg(SystemErrorText(error));
            return false;
        }
        if (!temp_.isEmpty()) {
            // Just made: the lock is to be had, unless the file system
            // gives none.
            LockForWriting(fd_.get());
            const std::string mark = UnfinishedMark(hex_);
            if (const int marked = WriteAt(fd_.get(), mark, static_cast<std::int64_t>(text_.size()));
                marked != 0)
                return Fail(RowsNotWritten(marked));
        }
        WriteStepReached(WriteStep::BesideMade);
        return true;
    }

    // 0, or the error number.
    int MakeNamed() {
        for (int tries = 0; tries < 100; ++tries) {
            const QString hex = QStringLiteral("%1").arg(QRandomGenerator::global()->generate(),
                                                         static_cast<int>(kHexDigits), 16, QLatin1Char('0'));
            hex_ = hex.toStdString();
            temp_ = QFile::encodeName(folder_.filePath(NameFor(1) + QLatin1Char('.') + hex));
            fd_ = UniqueFd(open(temp_.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666));
            if (fd_)
                return 0;
            if (errno != EEXIST)
                break;
        }
        const int error = errno;
        temp_.clear();
        return error;
    }

    bool Write() {
        const int written = WriteAt(fd_.get(), text_, 0);
        WriteStepReached(WriteStep::BesideWritten);
        return written == 0 || Fail(RowsNotWritten(written));
    }

    bool PutOnDisk() {
        const int error = GuardedFile::PutOnDisk(fd_.get());
        WriteStepReached(WriteStep::BesideOnDisk);
        return error == 0 || Fail(RowsNotOnDisk(error));
    }

    // The file's mark as it is once it has its name (and lost its mark of
    // an unfinished save): asked before it takes the name, so that a failure
    // leaves nothing.
    bool AskMark() {
        struct stat info {};
        if (fstat(fd_.get(), &info) != 0 || !S_ISREG(info.st_mode))
            return Fail(QStringLiteral("it could not be asked about (%1).").arg(SystemErrorText(errno)));
        info.st_size = static_cast<off_t>(text_.size());
        out_.mark = MarkOfWritten(info, text_);
        return true;
    }

    // Gives the file its name, never in place of a file there.
    bool Name() {
        for (int n = 1; n <= kMostNames; ++n) {
            const QString name = folder_.filePath(NameFor(n));
            const QByteArray encoded = QFile::encodeName(name);
            const int named = TakeName(encoded);
            if (named == EEXIST)
                continue;
            if (named != 0) {
                out_.error =
                    QStringLiteral("No new file could be made beside it (%1).").arg(SystemErrorText(named));
                return false;
            }
            WriteStepReached(WriteStep::BesideNamed);
            if (!temp_.isEmpty() && !Finish())
                return false;
            WriteStepReached(WriteStep::BesideFinished);
            out_.path = name;
            return true;
        }
        out_.error = QStringLiteral("No new file could be made beside it.");
        return false;
    }

    // 0, EEXIST when a file has that name, else the error number.
    int TakeName(const QByteArray& name) {
        if (temp_.isEmpty()) {
            char own[48];
            std::snprintf(own, sizeof own, "/proc/self/fd/%d", fd_.get());
            if (linkat(AT_FDCWD, own, AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
                return 0;
            if (errno != ENOENT)
                return errno;
            // No /proc: through the descriptor itself, where the system allows it.
            return linkat(fd_.get(), "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0 ? 0 : errno;
        }
        if (!renamed_) {
            // Linked while it still bears its mark: a process ended from here
            // on leaves the temporary name on the same file, which the next
            // start finishes.
            if (link(temp_.constData(), name.constData()) == 0) {
                linked_ = name;
                return 0;
            }
            if (errno == EEXIST)
                return EEXIST;
            // A file system without links: its mark is cut first, as a
            // rename leaves no temporary name to finish it by.
            if (!CutMark())
                return errno;
            renamed_ = true;
        }
        if (renameat2(AT_FDCWD, temp_.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) != 0)
            return errno;
        temp_.clear();
        return 0;
    }

    bool CutMark() {
        return ftruncate(fd_.get(), static_cast<off_t>(text_.size())) == 0 && fsync(fd_.get()) == 0;
    }

    // A linked file loses its mark, then its temporary name.
    bool Finish() {
        if (!CutMark())
            return Fail(QStringLiteral("its end could not be put right (%1).").arg(SystemErrorText(errno)));
        unlink(temp_.constData());
        temp_.clear();
        linked_.clear();
        return true;
    }

    // Made here a moment ago, under the names this save gave it: nobody
    // else's.
    void Discard() {
        if (!linked_.isEmpty())
            unlink(linked_.constData());
        if (!temp_.isEmpty())
            unlink(temp_.constData());
    }

    std::string text_;
    QDir folder_;
    QString base_;
    QString suffix_;
    QString stamp_;
    Beside out_;
    UniqueFd fd_;
    QByteArray temp_;   // the temporary name, while the file has one
    std::string hex_;   // its last part, which the mark names
    QByteArray linked_; // the name linked while the mark is still there
    bool renamed_ = false;
};

// --- Clearing what an ended save left ---

bool IsDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsHex(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// "2026-12-14 11.30.05", as a save names its files.
bool IsStamp(std::string_view text) {
    static constexpr std::string_view kShape = "0000-00-00 00.00.00";
    if (text.size() != kShape.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (kShape[i] == '0' ? !IsDigits(text.substr(i, 1)) : text[i] != kShape[i])
            return false;
    }
    return true;
}

// A name of a save beside "<base>.<suffix>": its "<base> <stamp>" part,
// and whether it is a temporary name (with the hex it ends in) or the
// file's own ("<base> <stamp>.<suffix>", "<base> <stamp> (2).<suffix>").
struct SaveName {
    std::string name;
    std::string stamped;
    bool temporary = false;
    std::string hex;
};

std::optional<SaveName> ReadSaveName(std::string_view name, const std::string& base,
                                     const std::string& suffix) {
    static constexpr std::size_t kStamp = 19;
    const std::size_t stampedSize = base.size() + 1 + kStamp;
    if (name.size() <= stampedSize || !name.starts_with(base) || name[base.size()] != ' ' ||
        !IsStamp(name.substr(base.size() + 1, kStamp)))
        return std::nullopt;
    SaveName read;
    read.name = name;
    read.stamped = name.substr(0, stampedSize);
    const std::string_view rest = name.substr(stampedSize);
    const std::string dotSuffix = "." + suffix;
    if (rest.size() == dotSuffix.size() + 1 + kHexDigits && rest.starts_with(dotSuffix) &&
        rest[dotSuffix.size()] == '.' && IsHex(rest.substr(dotSuffix.size() + 1))) {
        read.temporary = true;
        read.hex = rest.substr(dotSuffix.size() + 1);
        return read;
    }
    if (rest == dotSuffix)
        return read;
    if (rest.starts_with(" (") && rest.ends_with(")" + dotSuffix)) {
        const std::string_view n = rest.substr(2, rest.size() - 3 - dotSuffix.size());
        if (!n.empty() && IsDigits(n))
            return read;
    }
    return std::nullopt;
}

bool EndsWithMark(int fd, std::int64_t size, std::string_view hex) {
    if (size < static_cast<std::int64_t>(kMarkBytes))
        return false;
    char end[kMarkBytes];
    const ssize_t got =
        pread(fd, end, kMarkBytes, static_cast<off_t>(size - static_cast<std::int64_t>(kMarkBytes)));
    return got == static_cast<ssize_t>(kMarkBytes) &&
           std::string_view(end, kMarkBytes) == UnfinishedMark(hex);
}

// Removes the name, provided it still names the file looked at.
bool RemoveName(int folder, const std::string& name, const struct stat& looked) {
    struct stat now {};
    return fstatat(folder, name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
           FileIdentity::Of(now) == FileIdentity::Of(looked) && unlinkat(folder, name.c_str(), 0) == 0;
}

// Whether one of the saves' own names (not a temporary one) names the file.
bool NamedAsASave(int folder, const struct stat& file, const std::string& stamped,
                  const std::vector<SaveName>& saves) {
    return std::any_of(saves.begin(), saves.end(), [&](const SaveName& save) {
        struct stat own {};
        return !save.temporary && save.stamped == stamped &&
               fstatat(folder, save.name.c_str(), &own, AT_SYMLINK_NOFOLLOW) == 0 &&
               FileIdentity::Of(own) == FileIdentity::Of(file);
    });
}

// Clears one temporary name, as ClearUnfinishedSaves says; true once it is
// gone.
bool ClearTemporary(int folder, const SaveName& temporary, const std::vector<SaveName>& saves) {
    struct stat seen {};
    if (fstatat(folder, temporary.name.c_str(), &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode) ||
        seen.st_uid != geteuid() || seen.st_nlink > 2)
        return false;
    const UniqueFd fd(
        openat(folder, temporary.name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info {};
    if (!fd || fstat(fd.get(), &info) != 0 || FileIdentity::Of(info) != FileIdentity::Of(seen))
        return false;
    // A save under way (of a copy on another computer that shares the
    // folder) holds it locked.
    if (LockForWriting(fd.get()))
        return false;
    const bool marked = EndsWithMark(fd.get(), info.st_size, temporary.hex);
    if (info.st_nlink == 1)
        return marked && RemoveName(folder, temporary.name, info); // its rows never had a name
    // Named already: the file stays under its own name, without the mark.
    if (marked) {
        if (ftruncate(fd.get(), info.st_size - static_cast<off_t>(kMarkBytes)) != 0 || fsync(fd.get()) != 0)
            return false;
        return RemoveName(folder, temporary.name, info);
    }
    return NamedAsASave(folder, info, temporary.stamped, saves) && RemoveName(folder, temporary.name, info);
}

} // namespace

Beside SaveBeside(const QString& path, const TapeFile::Rows& rows, std::size_t first) {
    return BesideWriter(path, rows, first).Run();
}

int ClearUnfinishedSaves(const QString& path) {
    const QFileInfo info(path);
    const std::string base = QFile::encodeName(info.completeBaseName()).toStdString();
    const std::string suffix = QFile::encodeName(info.suffix()).toStdString();
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(
        opendir(QFile::encodeName(info.absolutePath()).constData()), closedir);
    if (!listing)
        return 0;
    // Read through before anything is removed.
    std::vector<SaveName> saves;
    while (const dirent* entry = readdir(listing.get())) {
        if (std::optional<SaveName> save = ReadSaveName(entry->d_name, base, suffix))
            saves.push_back(std::move(*save));
    }
    const int folder = dirfd(listing.get());
    return static_cast<int>(std::count_if(saves.begin(), saves.end(), [&](const SaveName& save) {
        return save.temporary && ClearTemporary(folder, save, saves);
    }));
}

} // namespace TapeStore
