// Reading a whole file with a size limit and writing one atomically: the
// guards that the state files, the paper tape and the memory files share.
// Each caller keeps its own limits and tells the user in its own words.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <QFile>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace GuardedFile {

struct ReadResult {
    enum class Status {
        Read,         // bytes holds the whole file
        Missing,      // nothing there (a link to nothing included)
        Folder,       // a folder: never opened
        NotRegular,   // a pipe, a device, a socket: never opened, so never waited on
        TooLarge,     // its size is over the limit: nothing read
        GrewTooLarge, // it grew past the limit while it was read: bytes empty
        OpenFailed,   // error says why
        ReadFailed,   // error says why; bytes holds what was read before the failure
    };
    Status status = Status::Missing;
    QByteArray bytes;
    QString error;
};

// The file at path, up to maxBytes bytes (inclusive). The kind and size are
// asked before the file is opened, and no more than maxBytes + 1 bytes are
// ever held, however large the file grows while it is read.
ReadResult Read(const QString& path, qint64 maxBytes);

// The file at path read piece by piece, for a caller that keeps none of it
// whole or reads it more than once. It asks what Read asks before opening.
class PieceReader {
  public:
    PieceReader(const QString& path, qint64 maxBytes);
    // Read once the file is open; otherwise why not, as Read says it (and
    // Error() with it), and FeedAll hands nothing.
    ReadResult::Status Status() const { return status_; }
    const QString& Error() const { return error_; }
    // Hands the file's bytes, from its start, to feed in pieces of at most
    // 64 KiB: Read after the last one; ReadFailed after a read error, or
    // GrewTooLarge once more than maxBytes came, the pieces before fed.
    // `stopped`, when given, is asked before each piece is read: once it
    // says true, FeedAll returns Read at once, the rest of the file unread.
    ReadResult::Status FeedAll(const std::function<void(std::string_view)>& feed,
                               const std::function<bool()>& stopped = {});

  private:
    QFile file_;
    qint64 maxBytes_;
    ReadResult::Status status_;
    QString error_;
    std::string piece_;
};

// Puts what was written to fd on the disk, fd left open: 0, or the error
// number. A close of a duplicate runs the file system's flush as the last
// close will (a network file system tells some failed writes only then).
// That close also drops every record lock (fcntl F_SETLK) the process holds
// on the file; an open file description's lock (F_OFD_SETLK) stays.
int PutOnDisk(int fd);

// Writes bytes as the file's whole content through QSaveFile: either the new
// content stands in the file afterwards or the earlier file is left as it
// was, with no temporary file beside it. Returns why it failed, or nothing.
// The new content is on the disk before it takes the file's place: a write,
// sync or close that fails (an I/O error, a full disk) fails the save.
// A link is written through: the file at the end of its links is replaced,
// or created when it is missing (a link to nothing gets its target), and
// the link stays. Only a regular file is ever replaced: a pipe, a socket, a
// device or a folder there, also at the end of links, is left as it is and
// the save fails. The kind is asked again right before the rename, so the
// entry can only change unseen between that question and the rename itself
// (only `beforeReplace` runs between them).
// `beforeReplace`, when given, is asked last, with the new file's descriptor
// (its content whole and on the disk): a text it returns fails the save with
// that text, and the entry is left as it is. All of it, `beforeReplace`
// with it, runs on the caller's thread.
std::optional<QString> Write(const QString& path, const QByteArray& bytes,
                             const std::function<std::optional<QString>(int fd)>& beforeReplace = {});

} // namespace GuardedFile
