#include "tape_store.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <string>

namespace TapeStore {

namespace {

constexpr qint64 kChunk = 1 << 20;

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
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(info.size()));
    LoadStatus status = LoadStatus::Loaded;
    for (;;) {
        const std::size_t used = bytes.size();
        bytes.resize(used + static_cast<std::size_t>(kChunk));
        const qint64 got = file.read(bytes.data() + used, kChunk);
        bytes.resize(used + static_cast<std::size_t>(got > 0 ? got : 0));
        if (got < 0) {
            status = LoadStatus::Partial;
            break;
        }
        if (got == 0)
            break;
        // The file grew after it was measured.
        if (static_cast<qint64>(bytes.size()) > maxBytes)
            return {{}, LoadStatus::TooLarge};
    }
    if (TapeFile::CountLines(bytes) > maxRows)
        return {{}, LoadStatus::TooLarge};
    return {TapeFile::Parse(bytes), status};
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
