#include "tape_store.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <string>

namespace TapeStore {

namespace {

// The file is read in pieces of this size into one buffer, never whole.
constexpr qint64 kPiece = qint64{1} << 16;

// Hands the file's bytes from the start to `feed`, piece by piece: Loaded,
// Partial after a read error, or TooLarge once more than maxBytes were read
// (the file grew after it was measured).
template <typename Feed>
LoadStatus ReadPieces(QFile& file, qint64 maxBytes, std::string& piece, Feed&& feed) {
    if (!file.seek(0))
        return LoadStatus::Partial;
    qint64 total = 0;
    for (;;) {
        const qint64 got = file.read(piece.data(), static_cast<qint64>(piece.size()));
        if (got < 0)
            return LoadStatus::Partial;
        if (got == 0)
            return LoadStatus::Loaded;
        total += got;
        if (total > maxBytes)
            return LoadStatus::TooLarge;
        feed(std::string_view(piece.data(), static_cast<std::size_t>(got)));
    }
}

} // namespace

LoadResult Load(const QString& path, qint64 maxBytes, std::size_t maxRows) {
    const QFileInfo info(path);
    if (!info.exists())
        return {{}, LoadStatus::Missing};
    // A pipe or a device could block the start-up or never end.
    if (!info.isFile())
        return {{}, LoadStatus::NotRegular};
    if (info.size() > maxBytes)
        return {{}, LoadStatus::TooLarge};

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, LoadStatus::Unreadable};
    std::string piece(static_cast<std::size_t>(kPiece), '\0');
    // Read twice: the lines are counted first, so the rows take their room
    // at once and a file of too many is refused before any row is made.
    TapeFile::LineSplitter counter;
    std::size_t lines = 0;
    const TapeFile::LineSplitter::Line count = [&lines](std::string_view) { ++lines; };
    if (ReadPieces(file, maxBytes, piece, [&](std::string_view p) { counter.Feed(p, count); }) ==
        LoadStatus::TooLarge)
        return {{}, LoadStatus::TooLarge};
    counter.Finish(count);
    if (lines > maxRows)
        return {{}, LoadStatus::TooLarge};

    TapeFile::RowReader reader;
    reader.Reserve(lines);
    const LoadStatus status = ReadPieces(file, maxBytes, piece, [&](std::string_view p) { reader.Feed(p); });
    TapeFile::Rows rows = reader.Finish();
    // Grown between the two readings.
    if (status == LoadStatus::TooLarge || rows.size() > maxRows)
        return {{}, LoadStatus::TooLarge};
    return {std::move(rows), status};
}

bool Save(const QString& path, const TapeFile::Rows& rows) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const std::string text = TapeFile::Serialize(rows);
    const auto size = static_cast<qint64>(text.size());
    if (file.write(text.data(), size) != size) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

SaveDecision DecideSave(LoadStatus status, bool changedSinceLoad) {
    switch (status) {
    case LoadStatus::Missing:
    case LoadStatus::Loaded:
        return SaveDecision::Write;
    case LoadStatus::Unreadable:
    case LoadStatus::Partial:
        return changedSinceLoad ? SaveDecision::Write : SaveDecision::Keep;
    case LoadStatus::TooLarge:
    case LoadStatus::NotRegular:
        return changedSinceLoad ? SaveDecision::Refuse : SaveDecision::Keep;
    }
    return SaveDecision::Keep;
}

QString LoadMessage(LoadStatus status, const QString& path) {
    switch (status) {
    case LoadStatus::Missing:
    case LoadStatus::Loaded:
        return {};
    case LoadStatus::Unreadable:
        return QStringLiteral("The paper tape file \"%1\" could not be opened. The tape starts empty, "
                              "and the file is replaced at quit only if the tape changes.")
            .arg(path);
    case LoadStatus::Partial:
        return QStringLiteral("The paper tape file \"%1\" could not be read to its end. The tape starts "
                              "with the rows read before the failure, and the file is replaced at quit "
                              "only if the tape changes.")
            .arg(path);
    case LoadStatus::TooLarge:
        return QStringLiteral("The paper tape file \"%1\" is too large to be a paper tape (over 64 MiB or "
                              "over 8,388,608 rows). It was not loaded and will not be overwritten; the "
                              "tape starts empty.")
            .arg(path);
    case LoadStatus::NotRegular:
        return QStringLiteral("\"%1\" is not a regular file. It was not read and will not be overwritten; "
                              "the tape starts empty.")
            .arg(path);
    }
    return {};
}

} // namespace TapeStore
