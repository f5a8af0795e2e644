/*
 * Wraps fstat and lstat to name a file by device and inode, and builds a whole-file lock record.
 * All three writes share one loop that differs only in the call it makes for each piece: write at
 * the offset, pwrite at a position, or send.
 */
#include "file_calls.h"

#include <algorithm>
#include <cerrno>

#include <sys/socket.h>
#include <unistd.h>

namespace FileCalls {

namespace {

enum class Way { AtOffset, At, Send };

int WriteInPieces(Way way, int fd, std::string_view bytes, std::int64_t at, const PieceWritten& written) {
    for (std::size_t done = 0; done < bytes.size();) {
        const char* from = bytes.data() + done;
        // At most kWritePiece bytes per call, so that `written` hears of progress at least once
        // per piece.
        const std::size_t size = std::min(bytes.size() - done, kWritePiece);
        ssize_t taken = 0;
        switch (way) {
        case Way::AtOffset:
            taken = write(fd, from, size);
            break;
        case Way::At:
            // Each piece lands just after the bytes already written, counted from `at`, since
            // pwrite does not move the offset.
            taken = pwrite(fd, from, size, static_cast<off_t>(at + static_cast<std::int64_t>(done)));
            break;
        case Way::Send:
            taken = send(fd, from, size, MSG_NOSIGNAL);
            break;
        }
        // An interrupted call that took nothing is made again for the same piece.
        if (taken < 0 && errno == EINTR)
            continue;
        if (taken < 0)
            return errno;
        // A call that took nothing without an error would otherwise loop for ever.
        if (taken == 0)
            return -1;
        done += static_cast<std::size_t>(taken);
        if (written) {
            // A nonzero value from `written` ends the write, after this piece is already counted.
            if (const int stop = written(static_cast<std::size_t>(taken)); stop != 0)
                return stop;
        }
    }
    return 0;
}

} // namespace

FileIdentity IdentityOf(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? FileIdentity::Of(status) : FileIdentity{};
}

FileIdentity IdentityAt(const char* path) {
    struct stat status {};
    return ::lstat(path, &status) == 0 ? FileIdentity::Of(status) : FileIdentity{};
}

void RemoveIfStill(const char* path, const FileIdentity& identity) {
    // An identity that is not known would otherwise equal the default one that IdentityAt gives
    // for a path it cannot look at.
    if (identity.known && IdentityAt(path) == identity) {
        ::unlink(path);
    }
}

struct flock WholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    // A length of zero makes the lock run to the end of the file, however far it grows.
    lock.l_len = 0; // to the end, however far the file grows
    lock.l_pid = 0;
    return lock;
}

int WriteAll(int fd, std::string_view bytes, const PieceWritten& written) {
    return WriteInPieces(Way::AtOffset, fd, bytes, 0, written);
}

int WriteAllAt(int fd, std::string_view bytes, std::int64_t at, const PieceWritten& written) {
    return WriteInPieces(Way::At, fd, bytes, at, written);
}

int SendAll(int fd, std::string_view bytes) {
    return WriteInPieces(Way::Send, fd, bytes, 0, {});
}

} // namespace FileCalls
