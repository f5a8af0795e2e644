// Reading a whole file with a size limit and writing one atomically: the
// guards that the state files, the paper tape and the memory files share.
// Each caller keeps its own limits and tells the user in its own words.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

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

// Writes bytes as the file's whole content through QSaveFile: either the new
// content stands in the file afterwards or the earlier file is left as it
// was, with no temporary file beside it. Returns why it failed, or nothing.
std::optional<QString> Write(const QString& path, const QByteArray& bytes);

} // namespace GuardedFile
