#include "tape_store.h"

#include <QLocale>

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

LoadResult Load(const QString& path, qint64 maxBytes, std::size_t maxRows, std::stop_token stop,
                qint64 length) {
    GuardedFile::PieceReader file(path, maxBytes);
    // Each reading hands on no more than `length` bytes, then ends.
    qint64 fed = 0;
    const auto stopped = [&] { return stop.stop_requested() || (length >= 0 && fed >= length); };
    const auto within = [&](std::string_view piece) {
        if (length >= 0 && fed + static_cast<qint64>(piece.size()) > length)
            piece = piece.substr(0, static_cast<std::size_t>(length - fed));
        fed += static_cast<qint64>(piece.size());
        return piece;
    };
    if (file.Status() != GuardedFile::ReadResult::Status::Read)
        return {{}, TapeStatus(file.Status())};
    // Read twice, never whole: the lines are counted first, so that a file
    // of too many (a 64 MiB file of line ends alone) is refused before any
    // row is made.
    TapeFile::LineSplitter counter;
    std::size_t lines = 0;
    const TapeFile::LineSplitter::Line count = [&lines](std::string_view) { ++lines; };
    const LoadStatus counted = TapeStatus(
        file.FeedAll([&](std::string_view piece) { counter.Feed(within(piece), count); }, stopped));
    if (stop.stop_requested())
        return {{}, LoadStatus::Stopped};
    if (counted == LoadStatus::TooLarge)
        return {{}, LoadStatus::TooLarge};
    counter.Finish(count);
    if (lines > maxRows)
        return {{}, LoadStatus::TooLarge};

    TapeFile::RowReader reader;
    fed = 0;
    const LoadStatus status =
        TapeStatus(file.FeedAll([&](std::string_view piece) { reader.Feed(within(piece)); }, stopped));
    if (stop.stop_requested())
        return {{}, LoadStatus::Stopped};
    if (status == LoadStatus::TooLarge) // grown between the two readings
        return {{}, LoadStatus::TooLarge};
    TapeFile::Rows rows = reader.Finish();
    // Written back, a row may take more than it did (a damaged byte is
    // written as three, a last line gets its line end): the rows that would
    // take the file past the limits are left out from the end, so that
    // every tape taken can be written and read back whole.
    const TapeFile::Limits limits{maxRows, static_cast<std::size_t>(std::max<qint64>(maxBytes, 0))};
    const TapeFile::Size written = TapeFile::SizeOf(rows);
    std::optional<TapeFile::Size> whole;
    if (status == LoadStatus::Loaded)
        whole = written;
    if (written.Within(limits))
        return {std::move(rows), status, 0, whole};
    TapeFile::Size size;
    std::size_t fit = 0;
    for (const TapeFile::Row& row : rows) {
        const TapeFile::Size with = size.With(row);
        if (!with.Within(limits))
            break;
        size = with;
        ++fit;
    }
    const std::size_t dropped = rows.size() - fit;
    if (dropped > 0) {
        rows.KeepFirst(fit);
        if (status == LoadStatus::Loaded)
            return {std::move(rows), LoadStatus::Trimmed, dropped, whole};
    }
    return {std::move(rows), status, 0, whole};
}

bool Save(const QString& path, const TapeFile::Rows& rows, QString* why) {
    const std::string text = TapeFile::Serialize(rows);
    const std::optional<QString> failure =
        GuardedFile::Write(path, QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())));
    if (failure && why != nullptr)
        *why = *failure;
    return !failure;
}

QString LoadMessage(LoadStatus status, const QString& path, std::size_t kept, std::size_t dropped,
                    bool appendable) {
    const QLocale english(QLocale::English);
    const auto count = [&english](std::size_t n) { return english.toString(static_cast<qulonglong>(n)); };
    // Only what the quit will do: a file that cannot be opened to be read
    // and written cannot take rows where it stands.
    const QString keptAndAdded =
        appendable
            ? QStringLiteral("The file is kept as it is, and the rows printed from now on are added after "
                             "its own when the application quits.")
            : QStringLiteral("The file is kept as it is; it cannot take rows where it stands, so the rows "
                             "printed from now on are saved in a new file beside it when the application "
                             "quits.");
    switch (status) {
    case LoadStatus::Missing:
    case LoadStatus::Loaded:
    case LoadStatus::Stopped:
        return {};
    case LoadStatus::Unreadable:
        return QStringLiteral("The paper tape file \"%1\" could not be opened. The tape starts empty. %2")
            .arg(path, keptAndAdded);
    case LoadStatus::Partial: {
        const QString start =
            kept == 0   ? QStringLiteral("The tape starts empty.")
            : kept == 1 ? QStringLiteral("The tape starts with the one row read before the failure.")
                        : QStringLiteral("The tape starts with the %1 rows read before the failure.")
                              .arg(count(kept));
        return QStringLiteral("The paper tape file \"%1\" could not be read to its end. %2 %3")
            .arg(path, start, keptAndAdded);
    }
    case LoadStatus::NoMemory:
        return QStringLiteral("There is not enough memory to show the paper tape file \"%1\". The tape "
                              "starts empty. %2")
            .arg(path, keptAndAdded);
    case LoadStatus::Trimmed:
        return QStringLiteral(
                   "The paper tape file \"%1\" holds more than a paper tape can (64 MiB or "
                   "8,388,608 rows, as the file is written). The tape starts with its first %2 "
                   "rows; the last %3 %4 left out. The file is kept as it is, a Clear included; the "
                   "rows printed from now on are added after its own when the application quits, "
                   "as far as it has room for them.")
            .arg(path, count(kept), count(dropped),
                 dropped == 1 ? QStringLiteral("row is") : QStringLiteral("rows are"));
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
