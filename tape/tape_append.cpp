#include "tape_append.h"

#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tape_write_steps.h"
#include "tape_write_texts.h"
#include "toolkit/file_calls.h"
#include "toolkit/guarded_file.h"
#include "toolkit/save_progress.h"
#include "toolkit/unique_fd.h"

namespace TapeStore {

namespace {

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
    out.error = FileCalls::WriteAll(fd, text, [fd, &out](std::size_t written) {
        // An appending write leaves the offset at the end of what it wrote.
        const off_t end = lseek(fd, 0, SEEK_CUR);
        if (end < 0) {
            out.oneRun = false; // written, but where is not known
            return errno;
        }
        const std::int64_t start = static_cast<std::int64_t>(end) - static_cast<std::int64_t>(written);
        if (out.start < 0)
            out.start = start;
        else if (start != out.end)
            out.oneRun = false;
        out.end = static_cast<std::int64_t>(end);
        SaveProgress::Note();
        return 0;
    });
    return out;
}

// Cuts the bytes `ours` wrote out of the file again, provided they are
// provably its last ones, in one run: never another program's. (Under the
// lock, a program that asks for one adds nothing between the question and
// the cut; one that does not ask could only in that moment.) 0 once the file
// holds none of them, -1 when they are not provably its last bytes and were
// left, else the error number of the cut.
int CutBack(int fd, const Appended& ours) {
    if (ours.start < 0)
        return 0;
    struct stat info {};
    if (!ours.oneRun || fstat(fd, &info) != 0 || static_cast<std::int64_t>(info.st_size) != ours.end)
        return -1;
    if (ftruncate(fd, static_cast<off_t>(ours.start)) != 0 || fsync(fd) != 0)
        return errno;
    return 0;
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
    return TapeFile::Size{}.With(row).bytes;
}

QString LockedText(const LockHolder& holder, std::chrono::milliseconds waited) {
    const QString who = AnotherProgram(holder);
    QString text = holder.reads ? QStringLiteral("%1 is reading it (a backup or a viewer, perhaps)").arg(who)
                                : QStringLiteral("%1 is writing to it").arg(who);
    if (waited.count() > 0)
        text += QStringLiteral(" and did not let go of it within %1 seconds")
                    .arg(QLocale(QLocale::English).toString(static_cast<double>(waited.count()) / 1000.0));
    return text + QLatin1Char('.');
}

// One append, as AppendInPlace says, step by step. Each step returns whether
// the append goes on; the step that ends it has said why in the result. The
// file is let go of, and its lock with it, only when the append is done.
class Appender {
  public:
    Appender(const QString& path, const FileMark& mark, std::optional<TapeFile::Size> size,
             const TapeFile::Rows& rows, std::size_t first, const TapeFile::Limits& limits,
             std::chrono::milliseconds lockWait)
        : path_(path), name_(QFile::encodeName(path)), mark_(mark), known_(size), rows_(rows), first_(first),
          limits_(limits), lockWait_(lockWait), making_(mark.kind == FileMark::Kind::Missing) {
        out_.mark = mark;
        out_.size = size;
    }

    InPlace Run() {
        if (!Open() || !Lock() || !IsTheMarkedFile() || !ChooseRows())
            return std::move(out_);
        WriteStepReached(WriteStep::Locked);
        const bool onDisk = WriteRows() && PutOnDisk();
        switch (onDisk ? FindTheFile() : Found::Unknown) {
        case Found::TheFile:
            KeepRows();
            WriteStepReached(WriteStep::Checked);
            break;
        case Found::Cut:
            // Another program cut it shorter than the rows' end: they may be
            // gone, and nothing of theirs is known to be left to take out.
            out_.changed = true;
            break;
        case Found::Moved:
        case Found::Unknown:
            TakeBack();
            WriteStepReached(WriteStep::TakenBack);
            break;
        }
        return std::move(out_);
    }

  private:
    // What the path names once the rows are on the disk.
    enum class Found {
        TheFile, // the file written, the rows in it
        Moved,   // another file, or none: the one written was moved away
        Cut,     // the file written, cut shorter than the rows' end
        Unknown, // the rows failed to be written, put on the disk or asked about
    };
    enum class Failed { No, Write, Disk, Ask };

    bool Open() {
        if (mark_.kind == FileMark::Kind::Other) {
            out_.changed = true;
            return false;
        }
        // Not blocking: a pipe put in the file's place is found out by its
        // mark, not waited on. Appending: every write goes where the file
        // ends then.
        fd_ = UniqueFd(open(
            name_.constData(),
            O_RDWR | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (making_ ? O_CREAT | O_EXCL : 0), 0666));
        if (fd_)
            return true;
        const int error = errno;
        // Gone, made, or something else in its place (a folder) since.
        if (error == (making_ ? EEXIST : ENOENT) || MarkOf(path_) != mark_)
            out_.changed = true;
        else
            out_.error =
                QStringLiteral("It could not be opened for writing (%1).").arg(SystemErrorText(error));
        return false;
    }

    // Held from here until fd_ is closed, the append's last act: a program
    // that asks for the lock neither writes nor reads the file meanwhile.
    // One that does not ask is met by the appending writes and the checks
    // after them.
    bool Lock() {
        const std::optional<LockHolder> holder = LockForWriting(fd_.get(), lockWait_);
        if (!holder)
            return true;
        out_.lockedBy = holder;
        out_.error = LockedText(*holder, lockWait_);
        return false;
    }

    bool IsTheMarkedFile() {
        struct stat info {};
        if (fstat(fd_.get(), &info) != 0) {
            out_.error = QStringLiteral("It could not be asked about (%1).").arg(SystemErrorText(errno));
            return false;
        }
        found_ = MarkFrom(info);
        const int tail = found_.kind == FileMark::Kind::Regular ? ReadTail(fd_.get(), found_) : 0;
        if (tail != 0) {
            out_.error =
                tail > 0 ? QStringLiteral("Its last line could not be read (%1).").arg(SystemErrorText(tail))
                         : QStringLiteral("Its last line could not be read.");
            return false;
        }
        if (!making_ && found_ != mark_) {
            out_.changed = true;
            return false;
        }
        return true;
    }

    // The text to write: the rows that find room, after a line end when the
    // file's last line has none. False when no row found room in a file
    // that is there: it stays as it is.
    bool ChooseRows() {
        const std::int64_t old = found_.bytes;
        // A last line without its line end: the rows would run on from it.
        bool unended = false;
        if (old > 0) {
            const char last = found_.tail[found_.tailLength - 1u];
            unended = last != '\n' && last != '\r' && !OnlyByteOrderMarks(fd_.get(), old);
        }
        std::optional<TapeFile::Size> size = known_;
        // Not known (the file was not read whole): counted, unless the file
        // is too short to pass the limits whatever it holds (a damaged byte
        // is read back as three, and each row takes at least a byte).
        if (!size) {
            std::size_t most = 0;
            for (std::size_t i = first_; i < rows_.size(); ++i)
                most += RowBytes(rows_[i]);
            const auto old64 = static_cast<std::size_t>(old);
            if (3 * old64 + TapeFile::kLineEnd.size() + most > limits_.bytes ||
                old64 + 1 + (rows_.size() - first_) > limits_.rows)
                size = CountedSize(fd_.get(), old);
        }
        if (unended)
            text_ += TapeFile::kLineEnd;
        std::size_t bytes = static_cast<std::size_t>(old) + text_.size();
        TapeFile::Size counted = size.value_or(TapeFile::Size{});
        bool any = false;
        for (std::size_t i = first_; i < rows_.size(); ++i) {
            const TapeFile::Row row = rows_[i];
            const TapeFile::Size with = counted.With(row);
            if (bytes + RowBytes(row) > limits_.bytes || (size && !with.Within(limits_))) {
                ++out_.leftOut;
                continue;
            }
            bytes += RowBytes(row);
            counted = with;
            TapeFile::AddLine(text_, row);
            any = true;
        }
        if (size)
            counted_ = counted;
        return any || making_;
    }

    // Every failure is met first and told after: the rows are taken out
    // again before any text is made.
    bool WriteRows() {
        ours_ = AppendAll(fd_.get(), text_);
        WriteStepReached(WriteStep::Written);
        if (ours_.error == 0)
            return true;
        failed_ = Failed::Write;
        error_ = ours_.error;
        return false;
    }

    // The lock is the open file description's: the sync's close of a
    // duplicate of the descriptor leaves it held.
    bool PutOnDisk() {
        error_ = GuardedFile::PutOnDisk(fd_.get());
        WriteStepReached(WriteStep::OnDisk);
        if (error_ == 0)
            return true;
        failed_ = Failed::Disk;
        return false;
    }

    // The path must still name the file written: one moved, removed or
    // replaced meanwhile took the rows with it, and they go elsewhere.
    // And a file cut shorter than the rows' end may have lost them.
    Found FindTheFile() {
        if (fstat(fd_.get(), &written_) != 0) {
            failed_ = Failed::Ask;
            error_ = errno;
            return Found::Unknown;
        }
        struct stat there {};
        if (static_cast<std::int64_t>(written_.st_size) < ours_.end)
            return Found::Cut;
        if (stat(name_.constData(), &there) != 0 || FileIdentity::Of(there) != FileIdentity::Of(written_))
            return Found::Moved;
        return Found::TheFile;
    }

    void KeepRows() {
        // Bytes of another program's before, between or after the rows:
        // all kept, and the file is no longer the tape's alone.
        if (ours_.start != found_.bytes || !ours_.oneRun ||
            static_cast<std::int64_t>(written_.st_size) != ours_.end) {
            out_.mark = FileMark{.kind = FileMark::Kind::Other};
            out_.size.reset();
            return;
        }
        out_.mark = MarkFrom(written_);
        ReadTail(fd_.get(), out_.mark);
        if (counted_)
            out_.size = counted_;
    }

    // Never a row cut in two, nor rows that were not all put on the disk,
    // nor rows in a file moved away: only the rows' own bytes are taken out.
    void TakeBack() {
        const int back = CutBack(fd_.get(), ours_);
        if (failed_ == Failed::No) {
            // Moved away: the file that went is as it was there.
            out_.changed = true;
            return;
        }
        out_.untouched = back == 0;
        out_.mark = out_.untouched ? MarkOfOpen(fd_.get()) : FileMark{.kind = FileMark::Kind::Other};
        out_.leftOut = 0;
        QString why;
        switch (failed_) {
        case Failed::Write:
            why = RowsNotWritten(error_);
            break;
        case Failed::Disk:
            why = RowsNotOnDisk(error_);
            break;
        case Failed::Ask:
        case Failed::No:
            why = QStringLiteral("It could not be asked about (%1).").arg(SystemErrorText(error_));
            break;
        }
        if (back < 0)
            why += QStringLiteral(" Another program wrote to it at the same moment, after them, so they were "
                                  "left in it, the last of them perhaps in part.");
        else if (back > 0)
            why += QStringLiteral(" They could not be taken out of it again either (%1).")
                       .arg(SystemErrorText(back));
        out_.error = why;
    }

    const QString& path_;
    const QByteArray name_;
    const FileMark& mark_;
    const std::optional<TapeFile::Size> known_;
    const TapeFile::Rows& rows_;
    const std::size_t first_;
    const TapeFile::Limits& limits_;
    const std::chrono::milliseconds lockWait_;
    const bool making_;

    InPlace out_;
    UniqueFd fd_;
    FileMark found_;                        // the file as locked
    std::string text_;                      // what is written
    std::optional<TapeFile::Size> counted_; // the file's size with the rows, when known
    Appended ours_;                         // where it went
    struct stat written_ {};                // the file once the rows are on the disk
    Failed failed_ = Failed::No;
    int error_ = 0;
};

} // namespace

InPlace AppendInPlace(const QString& path, const FileMark& mark, std::optional<TapeFile::Size> size,
                      const TapeFile::Rows& rows, std::size_t first, const TapeFile::Limits& limits,
                      std::chrono::milliseconds lockWait) {
    return Appender(path, mark, size, rows, first, limits, lockWait).Run();
}

Replaced ReplaceWhole(const QString& path, const FileMark& mark, const TapeFile::Rows& rows) {
    Replaced out;
    const std::string text = TapeFile::Serialize(rows);
    FileMark made;
    const std::optional<QString> failure =
        GuardedFile::Write(path, QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())),
                           [&](int fd) -> std::optional<QString> {
                               WriteStepReached(WriteStep::ReplacementOnDisk);
                               // Asked as late as can be: another program may have made,
                               // replaced or written the file while the new one was written.
                               if (MarkOf(path) != mark) {
                                   out.changed = true;
                                   return QString();
                               }
                               struct stat info {};
                               if (fstat(fd, &info) != 0)
                                   return QStringLiteral("The new file could not be asked about (%1).")
                                       .arg(SystemErrorText(errno));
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

} // namespace TapeStore
