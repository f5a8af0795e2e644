/*
 * Builds FileMark values from stat data plus up to the last 64 bytes of the file. MarkOf stats a
 * path and, for a regular file, opens it without blocking and reads its tail through MarkOfOpen
 * and ReadTail. MarkOfWritten instead takes the tail from the text just written, so no read-back
 * is needed.
 */
#include "tape_file_mark.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "toolkit/unique_fd.h"

namespace TapeStore {

FileMark MarkFrom(const struct stat& info) {
    FileMark mark;
    mark.kind = S_ISREG(info.st_mode) ? FileMark::Kind::Regular : FileMark::Kind::Other;
    mark.device = static_cast<std::uint64_t>(info.st_dev);
    mark.inode = static_cast<std::uint64_t>(info.st_ino);
    mark.bytes = static_cast<std::int64_t>(info.st_size);
    return mark;
}

int ReadTail(int fd, FileMark& mark) {
    // Reads min(size, 64) bytes and never a negative count: a 10-byte file is read whole from
    // offset 0, a 1000-byte file from offset 936.
    const auto length = static_cast<std::size_t>(std::clamp<std::int64_t>(mark.bytes, 0, FileMark::kTail));
    for (std::size_t got = 0; got < length;) {
        const ssize_t read = pread(fd, mark.tail.data() + got, length - got,
                                   static_cast<off_t>(mark.bytes - static_cast<std::int64_t>(length - got)));
        if (read < 0 && errno == EINTR)
            continue;
        // A read of 0 means the file ended early, cut since the stat: -1 is returned and tailKnown
        // stays false.
        if (read <= 0)
            return read < 0 ? errno : -1;
        got += static_cast<std::size_t>(read);
    }
    mark.tailLength = static_cast<std::uint8_t>(length);
    mark.tailKnown = true;
    return 0;
}

FileMark MarkOfOpen(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        FileMark mark;
        mark.kind = FileMark::Kind::Other;
        return mark;
    }
    FileMark mark = MarkFrom(info);
    if (mark.kind == FileMark::Kind::Regular)
        ReadTail(fd, mark);
    return mark;
}

FileMark MarkOfWritten(const struct stat& info, std::string_view text) {
    FileMark mark = MarkFrom(info);
    // The tail is filled only when the stat size matches the written text; otherwise it stays
    // unknown.
    if (mark.kind == FileMark::Kind::Regular && mark.bytes == static_cast<std::int64_t>(text.size())) {
        const std::size_t length = std::min(text.size(), FileMark::kTail);
        std::copy(text.end() - static_cast<std::ptrdiff_t>(length), text.end(), mark.tail.begin());
        mark.tailLength = static_cast<std::uint8_t>(length);
        mark.tailKnown = true;
    }
    return mark;
}

FileMark MarkOf(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (stat(name.constData(), &info) != 0) {
        FileMark mark;
        // Only ENOENT or ENOTDIR mean Missing; any other stat failure, such as a denied
        // permission, gives Other.
        mark.kind = (errno == ENOENT || errno == ENOTDIR) ? FileMark::Kind::Missing : FileMark::Kind::Other;
        return mark;
    }
    if (!S_ISREG(info.st_mode))
        return MarkFrom(info); // never opened: a pipe would be waited on
    // Opened only to read its last bytes; not blocking, should a pipe be
    // put in its place meanwhile.
    const UniqueFd fd(open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    // When the open fails, the mark carries no tail, so it never equals a mark whose tail was
    // read.
    return fd ? MarkOfOpen(fd.get()) : MarkFrom(info);
}

} // namespace TapeStore
