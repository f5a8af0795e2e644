#include "tape_store.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "toolkit/guarded_file.h"

namespace TapeStore {

namespace {

// The tape's word for each way a guarded read ends.
LoadStatus TapeStatus(GuardedFile::ReadResult::Status status) {
    using Status = GuardedFile::ReadResult::Status;
    switch (status) {
    case Status::Read:
        return LoadStatus::Loaded;
    case Status::Missing:
        return LoadStatus::Missing;
    case Status::Folder:
    case Status::NotRegular:
        return LoadStatus::NotRegular;
    case Status::TooLarge:
    case Status::GrewTooLarge:
        return LoadStatus::TooLarge;
    case Status::OpenFailed:
        return LoadStatus::Unreadable;
    case Status::ReadFailed:
        return LoadStatus::Partial; // the rows before the failure
    }
    return LoadStatus::Unreadable;
}

} // namespace

LoadResult Load(const QString& path, qint64 maxBytes, std::size_t maxRows,
                const std::atomic<LoadWanted>* wanted) {
    const auto want = [wanted] {
        return wanted == nullptr ? LoadWanted::Rows : wanted->load(std::memory_order_relaxed);
    };
    const auto nothingWanted = [&want] { return want() == LoadWanted::Nothing; };
    GuardedFile::PieceReader file(path, maxBytes);
    if (file.Status() != GuardedFile::ReadResult::Status::Read)
        return {{}, TapeStatus(file.Status())};
    // Read twice, never whole: the lines are counted first, so that a file
    // of too many (a 64 MiB file of line ends alone) is refused before any
    // row is made.
    TapeFile::LineSplitter counter;
    std::size_t lines = 0;
    const TapeFile::LineSplitter::Line count = [&lines](std::string_view) { ++lines; };
    const LoadStatus counted =
        TapeStatus(file.FeedAll([&](std::string_view piece) { counter.Feed(piece, count); }, nothingWanted));
    if (nothingWanted())
        return {{}, LoadStatus::Stopped};
    if (counted == LoadStatus::TooLarge)
        return {{}, LoadStatus::TooLarge};
    counter.Finish(count);
    if (lines > maxRows)
        return {{}, LoadStatus::TooLarge};
    if (want() == LoadWanted::StatusOnly)
        return {{}, counted};

    TapeFile::RowReader reader;
    const LoadStatus status = TapeStatus(file.FeedAll([&](std::string_view piece) { reader.Feed(piece); },
                                                      [&want] { return want() != LoadWanted::Rows; }));
    if (want() != LoadWanted::Rows)
        return {{}, nothingWanted() ? LoadStatus::Stopped : counted};
    TapeFile::Rows rows = reader.Finish();
    // Grown between the two readings, or larger once written back (a
    // damaged byte is written as three, a row always with its Tab and line
    // end): a tape is taken only if its own file would be taken again.
    const TapeFile::Limits limits{maxRows, static_cast<std::size_t>(std::max<qint64>(maxBytes, 0))};
    if (status == LoadStatus::TooLarge || !TapeFile::SizeOf(rows).Within(limits))
        return {{}, LoadStatus::TooLarge};
    return {std::move(rows), status};
}

bool Save(const QString& path, const TapeFile::Rows& rows, QString* why) {
    const std::string text = TapeFile::Serialize(rows);
    const std::optional<QString> failure =
        GuardedFile::Write(path, QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())));
    if (failure && why != nullptr)
        *why = *failure;
    return !failure;
}

SaveDecision DecideSave(LoadStatus status, bool changedSinceLoad) {
    // A missing file is always made: left unchanged, the tape is empty and
    // costs nothing to write.
    if (status == LoadStatus::Missing)
        return SaveDecision::Write;
    if (!changedSinceLoad)
        return SaveDecision::Keep;
    switch (status) {
    case LoadStatus::Missing:
    case LoadStatus::Loaded:
    case LoadStatus::Unreadable:
    case LoadStatus::Partial:
        return SaveDecision::Write;
    case LoadStatus::TooLarge:
    case LoadStatus::NotRegular:
        return SaveDecision::Refuse;
    case LoadStatus::Stopped:
        return SaveDecision::Keep;
    }
    return SaveDecision::Keep;
}

QString LoadMessage(LoadStatus status, const QString& path) {
    switch (status) {
    case LoadStatus::Missing:
    case LoadStatus::Loaded:
    case LoadStatus::Stopped:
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
