#include "tape_append.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "toolkit/guarded_file.h"
#include "toolkit/save_progress.h"

namespace TapeStore {

namespace {

// The most a write takes at a time: each piece is told as progress, so a
// large file written to a slow disk is not taken for a save that is stuck.
constexpr std::size_t kWritePiece = std::size_t{1} << 20;

QString SystemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Whether the file's first `bytes` bytes are byte-order marks and nothing
// else: the next start skips them, so no line has begun.
bool OnlyByteOrderMarks(int fd, std::int64_t bytes) {
    static constexpr std::string_view kMark = "\xEF\xBB\xBF";
    if (bytes % static_cast<std::int64_t>(kMark.size()) != 0)
        return false;
    char piece[3 * 4096];
    for (std::int64_t at = 0; at < bytes;) {
        const ssize_t got =
            pread(fd, piece, static_cast<size_t>(std::min<std::int64_t>(sizeof piece, bytes - at)),
                  static_cast<off_t>(at));
        if (got <= 0 || got % 3 != 0)
            return false;
        for (ssize_t i = 0; i < got; i += 3) {
            if (std::string_view(piece + i, 3) != kMark)
                return false;
        }
        at += got;
    }
    return true;
}

// Writes all of text at `at` of a file no one else writes: 0, or the error
// number (-1: a write that took nothing, as on a full disk).
int WriteAt(int fd, std::string_view text, std::int64_t at) {
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t written = pwrite(fd, text.data() + done, std::min(text.size() - done, kWritePiece),
                                       static_cast<off_t>(at + static_cast<std::int64_t>(done)));
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return -1;
        done += static_cast<std::size_t>(written);
        SaveProgress::Note();
    }
    return 0;
}

// Where the bytes of an append went in the file.
struct Appended {
    int error = 0;           // 0, or the error number (-1: a write that took nothing)
    std::int64_t start = -1; // where the first piece went; -1 while none went anywhere
    std::int64_t end = -1;   // where the last piece ended
    // Each piece right after the one before: the bytes lie in one run, with
    // no other program's between them.
    bool oneRun = true;
};

// Writes all of text where the file open as fd (with O_APPEND) ends, piece
// by piece, each one put where the file ends as it is written: what another
// program adds meanwhile is never written over. Where each piece went is
// asked as soon as it is written. No allocation: a failure is met with the
// bytes taken out again before anything is said about it.
Appended AppendAll(int fd, std::string_view text) {
    Appended out;
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t written = write(fd, text.data() + done, std::min(text.size() - done, kWritePiece));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            out.error = written < 0 ? errno : -1;
            return out;
        }
        // An appending write leaves the offset at the end of what it wrote.
        const off_t end = lseek(fd, 0, SEEK_CUR);
        if (end < 0) {
            out.error = errno;
            out.oneRun = false; // written, but where is not known
            return out;
        }
        const std::int64_t start = static_cast<std::int64_t>(end) - written;
        if (out.start < 0)
            out.start = start;
        else if (start != out.end)
            out.oneRun = false;
        out.end = static_cast<std::int64_t>(end);
        done += static_cast<std::size_t>(written);
        SaveProgress::Note();
    }
    return out;
}

// Takes the bytes `ours` wrote out of the file again, provided they are
// provably its last ones, in one run: never another program's. (Under the
// lock, a program that asks for one adds nothing between the question and
// the cut; one that does not ask could only in that moment.) 0 once the file
// holds none of them, -1 when they are not provably its last bytes and were
// left, else the error number of the cut.
int TakeBack(int fd, const Appended& ours) {
    if (ours.start < 0)
        return 0;
    struct stat info {};
    if (!ours.oneRun || fstat(fd, &info) != 0 || static_cast<std::int64_t>(info.st_size) != ours.end)
        return -1;
    if (ftruncate(fd, static_cast<off_t>(ours.start)) != 0 || fsync(fd) != 0)
        return errno;
    return 0;
}

QString WriteError(int error) {
    return error < 0 ? QStringLiteral("Not all of the rows could be written.")
                     : QStringLiteral("The rows could not be written (%1).").arg(SystemError(error));
}

QString DiskError(int error) {
    return QStringLiteral("The rows could not be put on the disk (%1).").arg(SystemError(error));
}

// The size as a reading counts it of the file's first `bytes` bytes: read
// through in pieces, none of it kept, each piece told as progress.
std::optional<TapeFile::Size> CountedSize(int fd, std::int64_t bytes) {
    TapeFile::Size size;
    const auto take = [&size](std::string_view line) {
        // A row is only views into the line, so sizing it makes nothing.
        size = TapeFile::IsValidUtf8(line) ? size.With(TapeFile::ParseLine(line))
                                           : size.With(TapeFile::ParseLine(TapeFile::ValidUtf8(line)));
    };
    TapeFile::LineSplitter lines;
    std::string piece(std::size_t{1} << 16, '\0');
    for (std::int64_t at = 0; at < bytes;) {
        const ssize_t got = pread(
            fd, piece.data(),
            static_cast<size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(piece.size()), bytes - at)),
            static_cast<off_t>(at));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return std::nullopt;
        lines.Feed(std::string_view(piece.data(), static_cast<std::size_t>(got)), take);
        at += got;
        SaveProgress::Note();
    }
    lines.Finish(take);
    return size;
}

std::size_t RowBytes(const TapeFile::Row& row) {
    return row.keys.size() + 1 + row.display.size() + TapeFile::kLineEnd.size();
}

void AddRow(std::string& text, const TapeFile::Row& row) {
    // The tape keeps each cell as it is written.
    text += row.keys;
    text += '\t';
    text += row.display;
    text += TapeFile::kLineEnd;
}

// The rows of an append, as AppendInPlace says, run here.
InPlace Append(const QString& path, const FileMark& mark, std::optional<TapeFile::Size> size,
               const TapeFile::Rows& rows, std::size_t first, const TapeFile::Limits& limits,
               const WriteWatch& watch) {
    InPlace out;
    out.mark = mark;
    out.size = size;
    if (mark.kind == FileMark::Kind::Other) {
        out.changed = true;
        return out;
    }
    const bool make = mark.kind == FileMark::Kind::Missing;
    const QByteArray name = QFile::encodeName(path);
    // Not blocking: a pipe put in the file's place is found out by its mark,
    // not waited on. Appending: every write goes where the file ends then.
    const Descriptor fd(
        open(name.constData(),
             O_RDWR | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (make ? O_CREAT | O_EXCL : 0), 0666));
    if (fd.get() < 0) {
        const int error = errno;
        // Gone, made, or something else in its place (a folder) since.
        if (error == (make ? EEXIST : ENOENT) || MarkOf(path) != mark)
            out.changed = true;
        else
            out.error = QStringLiteral("It could not be opened for writing (%1).").arg(SystemError(error));
        return out;
    }
    // Held until the file is closed: a program that asks for the lock
    // writes nothing meanwhile. One that does not ask is met by the
    // appending writes and the checks after them.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd.get(), F_SETLK, &lock) != 0 && (errno == EAGAIN || errno == EACCES)) {
        out.error = QStringLiteral("Another program is writing to it.");
        return out;
    }
    struct stat info {};
    if (fstat(fd.get(), &info) != 0) {
        out.error = QStringLiteral("It could not be asked about (%1).").arg(SystemError(errno));
        return out;
    }
    FileMark found = MarkFrom(info);
    const int tail = found.kind == FileMark::Kind::Regular ? ReadTail(fd.get(), found) : 0;
    if (tail != 0) {
        out.error = tail > 0 ? QStringLiteral("Its last line could not be read (%1).").arg(SystemError(tail))
                             : QStringLiteral("Its last line could not be read.");
        return out;
    }
    if (!make && found != mark) {
        out.changed = true;
        return out;
    }
    const std::int64_t old = found.bytes;

    // A last line without its line end: the rows would run on from it.
    bool unended = false;
    if (old > 0) {
        const char last = found.tail[found.tailLength - 1u];
        unended = last != '\n' && last != '\r' && !OnlyByteOrderMarks(fd.get(), old);
    }
    // Not known (the file was not read whole): counted, unless the file is
    // too short to pass the limits whatever it holds (a damaged byte is read
    // back as three, and each row takes at least a byte).
    if (!size) {
        std::size_t most = 0;
        for (std::size_t i = first; i < rows.size(); ++i)
            most += RowBytes(rows[i]);
        const auto old64 = static_cast<std::size_t>(old);
        if (3 * old64 + TapeFile::kLineEnd.size() + most > limits.bytes ||
            old64 + 1 + (rows.size() - first) > limits.rows)
            size = CountedSize(fd.get(), old);
    }
    std::string added;
    if (unended)
        added += TapeFile::kLineEnd;
    std::size_t bytes = static_cast<std::size_t>(old) + added.size();
    TapeFile::Size counted = size.value_or(TapeFile::Size{});
    for (std::size_t i = first; i < rows.size(); ++i) {
        const TapeFile::Row row = rows[i];
        const TapeFile::Size with = counted.With(row);
        if (bytes + RowBytes(row) > limits.bytes || (size && !with.Within(limits))) {
            ++out.leftOut;
            continue;
        }
        bytes += RowBytes(row);
        counted = with;
        AddRow(added, row);
    }
    if (added.size() == (unended ? TapeFile::kLineEnd.size() : 0) && !make)
        return out; // nothing found room: the file stays as it is

    // Every failure is met first and told after: the rows are taken out
    // again before any text is made.
    if (watch)
        watch(WriteStep::Checked);
    enum class Failed { No, Write, Disk, Ask } failed = Failed::No;
    const Appended ours = AppendAll(fd.get(), added);
    int error = ours.error;
    if (error != 0)
        failed = Failed::Write;
    if (watch)
        watch(WriteStep::Written);
    if (failed == Failed::No && (error = GuardedFile::PutOnDisk(fd.get())) != 0)
        failed = Failed::Disk;
    if (watch)
        watch(WriteStep::OnDisk);
    if (failed == Failed::No && fstat(fd.get(), &info) != 0) {
        error = errno;
        failed = Failed::Ask;
    }
    if (failed == Failed::No) {
        // The path must still name the file written: one moved, removed or
        // replaced meanwhile took the rows with it, and they go elsewhere.
        // And a file cut shorter than the rows' end may have lost them.
        struct stat there {};
        const bool moved =
            stat(name.constData(), &there) != 0 || there.st_dev != info.st_dev || there.st_ino != info.st_ino;
        const bool cut = static_cast<std::int64_t>(info.st_size) < ours.end;
        if (moved || cut) {
            if (!cut)
                TakeBack(fd.get(), ours); // out of the file that went: it is as it was there
            out.changed = true;
            return out;
        }
        // Bytes of another program's before, between or after the rows:
        // all kept, and the file is no longer the tape's alone.
        if (ours.start != old || !ours.oneRun || static_cast<std::int64_t>(info.st_size) != ours.end) {
            out.mark = FileMark{.kind = FileMark::Kind::Other};
            out.size.reset();
            return out;
        }
        out.mark = MarkFrom(info);
        ReadTail(fd.get(), out.mark);
        if (size)
            out.size = counted;
        return out;
    }

    // Taken out again: never a row cut in two, nor rows that were not all
    // put on the disk. Only the rows' own bytes are.
    const int back = TakeBack(fd.get(), ours);
    out.untouched = back == 0;
    out.mark = out.untouched ? MarkOfOpen(fd.get()) : FileMark{.kind = FileMark::Kind::Other};
    QString why;
    switch (failed) {
    case Failed::Write:
        why = WriteError(error);
        break;
    case Failed::Disk:
        why = DiskError(error);
        break;
    case Failed::Ask:
    case Failed::No:
        why = QStringLiteral("It could not be asked about (%1).").arg(SystemError(error));
        break;
    }
    if (back < 0)
        why +=
            QStringLiteral(" Another program wrote to it at the same moment, after them, so they were left "
                           "in it, the last of them perhaps in part.");
    else if (back > 0)
        why += QStringLiteral(" They could not be taken out of it again either (%1).").arg(SystemError(back));
    out.error = why;
    out.leftOut = 0;
    return out;
}

// Gives the new file open as fd its name, never in place of a file there:
// 0, EEXIST when a file has that name, else the error number. `temp` names
// the file until then, unless it has no name.
int NameNewFile(int fd, const QByteArray& temp, const QByteArray& name) {
    if (temp.isEmpty()) {
        char own[48];
        std::snprintf(own, sizeof own, "/proc/self/fd/%d", fd);
        if (linkat(AT_FDCWD, own, AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0)
            return 0;
        if (errno != ENOENT)
            return errno;
        // No /proc: through the descriptor itself, where the system allows it.
        return linkat(fd, "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0 ? 0 : errno;
    }
    if (link(temp.constData(), name.constData()) == 0) {
        unlink(temp.constData());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    // A file system without links: a rename that replaces nothing.
    return renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, name.constData(), RENAME_NOREPLACE) == 0 ? 0
                                                                                                    : errno;
}

// A new file in `folder`, open to read and write: without a name where the
// file system allows it, else under a temporary one (`temp`).
int MakeNewFile(const QDir& folder, const QString& firstName, QByteArray& temp) {
    const int unnamed =
        open(QFile::encodeName(folder.absolutePath()).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (unnamed >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return unnamed;
    for (int tries = 0; tries < 100; ++tries) {
        temp = QFile::encodeName(folder.filePath(QStringLiteral("%1.%2").arg(firstName).arg(
            QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'))));
        const int named = open(temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        if (named >= 0 || errno != EEXIST)
            return named;
    }
    errno = EEXIST;
    return -1;
}

// The rows in a new file beside the one at path, as SaveBeside says, here.
Beside WriteBeside(const QString& path, const TapeFile::Rows& rows, std::size_t first) {
    Beside out;
    // Made before any file is: short of memory, nothing is left behind.
    std::string text;
    for (std::size_t i = first; i < rows.size(); ++i) {
        AddRow(text, rows[i]);
        out.size = out.size.With(rows[i]);
    }
    const QFileInfo info(path);
    const QDir folder = info.absoluteDir();
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss"));
    const auto nameFor = [&](int n) {
        return n == 1 ? QStringLiteral("%1 %2.%3").arg(info.completeBaseName(), stamp, info.suffix())
                      : QStringLiteral("%1 %2 (%3).%4")
                            .arg(info.completeBaseName(), stamp, QString::number(n), info.suffix());
    };
    // Whole and on the disk before it has its name: a process ended
    // meanwhile leaves no part of it there.
    QByteArray temp;
    const Descriptor file(MakeNewFile(folder, nameFor(1), temp));
    if (file.get() < 0) {
        out.error = QStringLiteral("No new file could be made beside it (%1).").arg(SystemError(errno));
        return out;
    }
    const auto failed = [&](const QString& why) {
        if (!temp.isEmpty())
            unlink(temp.constData()); // made here a moment ago: nobody else's
        out.error = QStringLiteral("The new file beside it could not be written: %1").arg(why);
        return out;
    };
    if (const int written = WriteAt(file.get(), text, 0); written != 0)
        return failed(WriteError(written));
    if (const int onDisk = GuardedFile::PutOnDisk(file.get()); onDisk != 0)
        return failed(DiskError(onDisk));
    const FileMark made = MarkOfOpen(file.get());
    if (made.kind != FileMark::Kind::Regular)
        return failed(QStringLiteral("it could not be asked about (%1).").arg(SystemError(errno)));
    for (int n = 1; n <= 100; ++n) {
        const QString name = folder.filePath(nameFor(n));
        const int named = NameNewFile(file.get(), temp, QFile::encodeName(name));
        if (named == EEXIST)
            continue;
        if (named != 0) {
            if (!temp.isEmpty())
                unlink(temp.constData());
            out.error = QStringLiteral("No new file could be made beside it (%1).").arg(SystemError(named));
            return out;
        }
        out.path = name;
        out.mark = made;
        return out;
    }
    if (!temp.isEmpty())
        unlink(temp.constData());
    out.error = QStringLiteral("No new file could be made beside it.");
    return out;
}

} // namespace

InPlace AppendInPlace(const QString& path, const FileMark& mark, std::optional<TapeFile::Size> size,
                      const TapeFile::Rows& rows, std::size_t first, const TapeFile::Limits& limits,
                      const WriteWatch& watch) {
    return Append(path, mark, size, rows, first, limits, watch);
}

Replaced ReplaceWhole(const QString& path, const FileMark& mark, const TapeFile::Rows& rows,
                      const WriteWatch& watch) {
    Replaced out;
    const std::string text = TapeFile::Serialize(rows);
    FileMark made;
    const std::optional<QString> failure = GuardedFile::Write(
        path, QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())),
        [&](int fd) -> std::optional<QString> {
            if (watch)
                watch(WriteStep::OnDisk);
            // Asked as late as can be: another program may have made,
            // replaced or written the file while the new one was written.
            if (MarkOf(path) != mark) {
                out.changed = true;
                return QString();
            }
            struct stat info {};
            if (fstat(fd, &info) != 0)
                return QStringLiteral("The new file could not be asked about (%1).").arg(SystemError(errno));
            made = MarkOfWritten(info, text);
            return std::nullopt;
        });
    if (out.changed)
        return out;
    if (failure)
        out.error = *failure;
    else
        out.mark = made;
    return out;
}

Beside SaveBeside(const QString& path, const TapeFile::Rows& rows, std::size_t first) {
    return WriteBeside(path, rows, first);
}

} // namespace TapeStore
