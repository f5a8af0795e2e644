// The tape and its file: opening reads "PaperData.txt" on a thread of its
// own while rows are printed; closing writes what the file state decides,
// in place, over the file or beside it, where its caller's runner runs it.
#include "tape_container.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QTimer>

#include <algorithm>
#include <new>
#include <utility>

#include "engine/global_variables.h"
#include "engine/settings_vars.h"
#include "tape_load.h"
#include "tape_model.h"
#include "tool_button.h"
#include "toolkit/readable_text.h"

namespace Gui {

namespace {

QColor ToQColor(const Rgb& c) {
    return QColor(c.r, c.g, c.b);
}

} // namespace

void TapeContainer::setDataFolder(const QString& folder) {
    dataFolder_ = folder;
}

QString TapeContainer::tapeFilePath() const {
    const QString folder =
        dataFolder_.isEmpty() ? QString::fromStdString(Global_Variables::AppFolder) : dataFolder_;
    // No folder, no file: never a tape file in whatever the working folder is.
    if (folder.isEmpty())
        return {};
    return QDir(folder).filePath(QString::fromLatin1(TapeStore::kFileName));
}

namespace {

// How a reading's end stands for what the file holds beside the tape.
TapeFile::FileState::ReadEnd ReadEndOf(TapeStore::LoadStatus status) {
    using End = TapeFile::FileState::ReadEnd;
    using Status = TapeStore::LoadStatus;
    switch (status) {
    case Status::Missing:
        return End::Missing;
    case Status::Loaded:
        return End::Whole;
    case Status::Trimmed:
        return End::Trimmed;
    case Status::Unreadable:
    case Status::Partial:
    case Status::NoMemory:
    case Status::Stopped:
        return End::InPart;
    case Status::TooLarge:
    case Status::NotRegular:
        return End::Refused;
    }
    return End::InPart;
}

} // namespace

void TapeContainer::Event_Open() {
    ShowFrameColour();
    ForgetTheFile();
    // No file: nothing to wait for, and a quit right after the start still
    // makes the file. Asked without opening, so nothing but a file system
    // that does not answer can hold it up. What the file is now is what
    // every save checks it against.
    const QString path = tapeFilePath();
    writePath_ = path;
    // What a save beside the file left when its process was ended there.
    if (!path.isEmpty())
        TapeStore::ClearUnfinishedSaves(path);
    mark_ = path.isEmpty() ? TapeStore::FileMark{} : TapeStore::MarkOf(path);
    const bool there = mark_.kind != TapeStore::FileMark::Kind::Missing;
    file_.Opened(there);
    if (there) {
        const TapeFile::Limits& limits = model_->limits();
        if (mark_.kind != TapeStore::FileMark::Kind::Regular || mark_.bytes < 0 ||
            static_cast<std::size_t>(mark_.bytes) > limits.bytes)
            RefuseUnread(path);
        else
            StartReading(path);
    }

    Global_Variables::bPrint = Settings_Vars::bTrace;
    buTrace_->bSelect = Settings_Vars::bTrace;
    if (viewCheck_)
        viewCheck_(true);
}

void TapeContainer::ShowFrameColour() {
    const QColor frame = ToQColor(Global_Variables::colorFrm);
    frameFill_ = frame;
    for (buToolMaster* button : {buClear_, buCopy_, buPrintDsp_, buTrace_})
        button->frameColor = frame;
    // The captions stand on the frame's fill: their light design colour
    // where it reads there, else the colour nearest it that does.
    const QColor ink = ReadableText::InkOn(kCaptionColor, frame, ReadableText::kTextContrast);
    for (QLabel* caption : {lblKeystroke_, lblDisplay_}) {
        QPalette pal = caption->palette();
        pal.setColor(QPalette::WindowText, ink);
        caption->setPalette(pal);
    }
    update();
}

void TapeContainer::ForgetTheFile() {
    load_.reset(); // an earlier opening's reading is given up
    model_->SetRows({});
    model_->setReserved(0);
    fileBytes_ = 0;
    fileSize_.reset();
    refused_ = TapeStore::LoadStatus::Missing;
    appendable_ = true;
}

void TapeContainer::RefuseUnread(const QString& path) {
    // Known not to be a tape before it is read: never replaced, whatever
    // comes after.
    refused_ = mark_.kind == TapeStore::FileMark::Kind::Regular ? TapeStore::LoadStatus::TooLarge
                                                                : TapeStore::LoadStatus::NotRegular;
    file_.ReadEnded(ReadEndOf(refused_));
    const QString problem = TapeStore::LoadMessage(refused_, path);
    QTimer::singleShot(0, this, [this, problem] { Notify(problem); });
}

void TapeContainer::StartReading(const QString& path) {
    const TapeFile::Limits& limits = model_->limits();
    // Rows printed while the file is read leave room for its rows, as
    // large as it is.
    fileBytes_ = static_cast<std::size_t>(mark_.bytes);
    model_->setReserved(fileBytes_);
    Reader reader = reader_;
    if (!reader) {
        // Only the bytes the file has now: rows a session's save adds after
        // them meanwhile are the tape's already. A file that measures
        // nothing (as in /proc) is read as far as it goes.
        reader = [length = mark_.bytes > 0 ? mark_.bytes : -1](
                     const QString& at, const TapeFile::Limits& within, std::stop_token stop) {
            return TapeStore::Load(at, static_cast<qint64>(within.bytes), within.rows, std::move(stop),
                                   static_cast<qint64>(length));
        };
    }
    try {
        load_ = std::make_unique<TapeLoad>(
            this,
            [reader = std::move(reader), path, limits](std::stop_token stop) {
                return reader(path, limits, std::move(stop));
            },
            [this](TapeStore::LoadResult loaded) { LoadEnded(std::move(loaded)); });
    } catch (const std::bad_alloc&) {
        // No room to start the reading: as a reading that found none.
        QTimer::singleShot(0, this, [this] {
            LoadEnded({{}, TapeStore::LoadStatus::NoMemory, 0, std::nullopt});
        });
    }
}

void TapeContainer::LoadEnded(TapeStore::LoadResult loaded) {
    if (writing_) {
        loadedWhileWriting_ = std::move(loaded);
        return;
    }
    TakeLoaded(std::move(loaded));
}

void TapeContainer::TakeLoaded(TapeStore::LoadResult loaded) {
    load_.reset();
    const std::size_t printed = model_->rows().size();
    std::size_t kept = loaded.rows.size();
    TapeFile::FileState::ReadEnd end = ReadEndOf(loaded.status);
    std::size_t leftOut = 0;
    try {
        const bool inPart =
            end == TapeFile::FileState::ReadEnd::InPart || end == TapeFile::FileState::ReadEnd::Trimmed;
        const std::size_t keptBytes = inPart ? TapeFile::SizeOf(loaded.rows).bytes : 0;
        leftOut = model_->PutBefore(std::move(loaded.rows));
        if (inPart) {
            // The file keeps the rows the tape lacks, and rows printed from
            // now on go after them: those rows still take their room.
            model_->setReserved(fileBytes_ - std::min(fileBytes_, keptBytes));
        }
    } catch (const std::bad_alloc&) {
        // No room to put the file's rows on the tape: it keeps them, and the
        // rows printed meanwhile stay as they are.
        loaded = {{}, TapeStore::LoadStatus::NoMemory, 0, std::nullopt};
        end = TapeFile::FileState::ReadEnd::InPart;
        kept = 0;
        model_->setReserved(fileBytes_);
    }
    if (end == TapeFile::FileState::ReadEnd::Refused)
        refused_ = loaded.status;
    // Gone before it was read: no file, as at a start without one.
    if (loaded.status == TapeStore::LoadStatus::Missing && !file_.moved())
        mark_ = {};
    // Rows a session's save added meanwhile make the file larger than what
    // was read: its size is known no more.
    if (!fileSize_ && mark_.bytes == static_cast<std::int64_t>(fileBytes_) && !file_.moved())
        fileSize_ = loaded.size;
    file_.ReadEnded(end, leftOut);
    if (leftOut < printed)
        ScrollToNewest();
    if (leftOut > 0)
        TellFull();
    const QFileInfo info(tapeFilePath());
    appendable_ =
        loaded.status != TapeStore::LoadStatus::Unreadable && info.isReadable() && info.isWritable();
    if (const QString problem =
            TapeStore::LoadMessage(loaded.status, tapeFilePath(), kept, loaded.dropped, appendable_);
        !problem.isEmpty())
        Notify(problem);
}

namespace {

QString ChangedText(const QString& shown) {
    return QStringLiteral("The paper tape file \"%1\" was changed by another program since the tape read or "
                          "wrote it (replaced, removed, made a link or written to), so it was left as it is.")
        .arg(shown);
}

QString Rows(std::size_t n) {
    return n == 1 ? QStringLiteral("one row")
                  : QStringLiteral("%1 rows").arg(
                        QLocale(QLocale::English).toString(static_cast<qulonglong>(n)));
}

} // namespace

QString TapeContainer::ShownPath() const {
    return QDir::toNativeSeparators(writePath_);
}

TapeContainer::Written TapeContainer::WriteFile(const std::function<void()>& waits) {
    using Write = TapeFile::FileState::Write;
    if (file_.AtSave().write == Write::Keep)
        return {};
    if (writePath_.isEmpty())
        return {true, QStringLiteral("There is no data folder to save it in.")};
    const bool changed = TapeStore::MarkOf(writePath_) != mark_;
    const TapeFile::FileState::Decision decision = file_.AtSave(changed);
    InPlaceEnd end;
    switch (decision.write) {
    case Write::Keep:
        return {};
    case Write::Beside:
        return WriteBeside(decision, NotTakenText(changed));
    case Write::Replace:
        end = ReplaceFile();
        break;
    case Write::Append:
        end = AppendToFile(decision.rows, waits);
        break;
    }
    if (end.refusal)
        return WriteBeside(file_.GoesBeside(decision), *end.refusal);
    if (end.failure)
        return {true, *end.failure};
    file_.Saved(decision);
    if (end.leftOut == 0)
        return {};
    // Printed while the file's own rows were not all on the tape, so no
    // full tape stopped them as they were printed.
    return {false,
            QStringLiteral("The paper tape file is full: %1 printed in this run could not be added to it.")
                .arg(Rows(end.leftOut))};
}

QString TapeContainer::NotTakenText(bool changed) const {
    if (changed)
        return ChangedText(ShownPath());
    if (file_.where() != TapeFile::FileState::Where::Refused)
        return {};
    return (refused_ == TapeStore::LoadStatus::TooLarge
                ? QStringLiteral("The paper tape file \"%1\" is too large to be a paper tape (over 64 MiB "
                                 "or over 8,388,608 rows), so it was left as it is")
                : QStringLiteral("\"%1\" is not a regular file, so it was left as it is"))
               .arg(ShownPath()) +
           (model_->rows().empty() ? QStringLiteral(".")
                                   : QStringLiteral(": the %1 printed in this run could not be added to it.")
                                         .arg(Rows(model_->rows().size())));
}

TapeContainer::InPlaceEnd TapeContainer::ReplaceFile() {
    const TapeStore::Replaced replaced = TapeStore::ReplaceWhole(writePath_, mark_, model_->rows());
    // Made or changed by another program while the tape was written.
    if (replaced.changed)
        return InPlaceEnd::Refused(ChangedText(ShownPath()));
    if (replaced.error)
        return InPlaceEnd::Failed(*replaced.error);
    mark_ = replaced.mark;
    fileSize_ = model_->size();
    return InPlaceEnd::Done();
}

TapeContainer::InPlaceEnd TapeContainer::AppendToFile(std::size_t printed,
                                                      const std::function<void()>& waits) {
    // As the note at the start said: the file cannot take them.
    if (!appendable_ && !file_.moved())
        return InPlaceEnd::Refused(
            QStringLiteral("The paper tape file \"%1\" could not be opened to be read and written, so it was "
                           "left as it is.")
                .arg(ShownPath()));
    const TapeFile::Rows& rows = model_->rows();
    const std::size_t first = rows.size() - std::min(printed, rows.size());
    TapeStore::InPlace added =
        TapeStore::AppendInPlace(writePath_, mark_, fileSize_, rows, first, model_->limits());
    if (added.lockedBy) {
        // Held for a moment, perhaps (a backup reading the file): waited for
        // a while, which the caller shows.
        if (waits)
            waits();
        added = TapeStore::AppendInPlace(writePath_, mark_, fileSize_, rows, first, model_->limits(),
                                         TapeStore::kLockWait);
    }
    mark_ = added.mark;
    if (added.changed)
        return InPlaceEnd::Refused(ChangedText(ShownPath()));
    if (added.error)
        return InPlaceEnd::Refused(
            QStringLiteral("The rows could not be added to the paper tape file \"%1\": %2")
                .arg(ShownPath(), *added.error) +
            (added.untouched ? QStringLiteral(" It was left as it was.") : QString()));
    fileSize_ = added.size;
    return InPlaceEnd::Done(added.leftOut);
}

TapeContainer::Written TapeContainer::WriteBeside(const TapeFile::FileState::Decision& decision,
                                                  const QString& refusal) {
    const TapeFile::Rows& rows = model_->rows();
    const std::size_t first = decision.whole ? 0 : rows.size() - std::min(decision.rows, rows.size());
    if (first == rows.size()) {
        // Nothing to keep (a cleared tape): the file stays, and that is all.
        file_.Saved({});
        return {false, refusal};
    }
    const TapeStore::Beside made = TapeStore::SaveBeside(tapeFilePath(), rows, first);
    if (made.error)
        return {true, refusal + QLatin1Char(' ') + *made.error};
    writePath_ = made.path;
    mark_ = made.mark;
    fileSize_ = made.size;
    file_.Saved(decision);
    const std::size_t saved = rows.size() - first;
    const QString were = saved == 1 ? QStringLiteral("was") : QStringLiteral("were");
    const QString what = decision.whole
                             ? QStringLiteral("The tape's %1 %2 saved").arg(Rows(saved), were)
                             : QStringLiteral("The %1 printed since %2 saved").arg(Rows(saved), were);
    return {false, refusal + QLatin1Char(' ') +
                       QStringLiteral("%1 in a new file beside it, \"%2\".")
                           .arg(what, QDir::toNativeSeparators(made.path))};
}

SaveProgress::Halves TapeContainer::BeginClose(std::function<void()> waits) {
    const auto finish = [this] {
        const std::optional<Written> ended = std::exchange(closeWritten_, std::nullopt);
        return EndClose(ended ? *ended : Written{});
    };
    // Still writing: a close begun before never finished (the process ends
    // while its work runs, or once it has run). What that work wrote is
    // told, and not written again.
    if (writing_ && closeWritten_)
        return {{}, finish};
    closeWritten_.reset();
    writing_ = true;
    auto work = [this, waits = std::move(waits)] {
        try {
            closeWritten_ = WriteFile(waits);
        } catch (const std::bad_alloc&) {
            // The texts are made before any file is touched: the files are
            // as they were.
            closeWritten_ =
                Written{true, QStringLiteral("There was not enough memory to save the paper tape; "
                                             "its file was left as it was.")};
        }
    };
    return {std::move(work), finish};
}

QString TapeContainer::Event_Close(const SaveProgress::Runner& run, const std::function<void()>& waits) {
    const SaveProgress::Halves close = BeginClose(waits);
    if (close.work) {
        try {
            SaveProgress::Run(run, close.work);
        } catch (...) {
            closeWritten_.reset();
            TakeWhatWaited();
            throw;
        }
    }
    return close.finish();
}

QString TapeContainer::EndClose(const Written& written) {
    if (written.failed) {
        TakeWhatWaited();
        return written.text.isEmpty() ? kSaveErrorText
                                      : kSaveErrorText + QStringLiteral("\n\n") + written.text;
    }
    // A reading that opened the file after the tape cleared and wrote it
    // brings nothing any more, nor does what it brought meanwhile.
    if (load_ != nullptr && !file_.reading()) {
        load_.reset();
        loadedWhileWriting_.reset();
    }
    Global_Variables::bPrint = false;
    if (viewCheck_)
        viewCheck_(false);
    TakeWhatWaited();
    return written.text;
}

void TapeContainer::TakeWhatWaited() {
    writing_ = false;
    // Each as it would have been taken: a row with no room is told, not
    // thrown.
    for (const auto& [keys, display] : std::exchange(printedWhileWriting_, {}))
        PrintKey(keys, display);
    if (loadedWhileWriting_) {
        TapeStore::LoadResult loaded = std::move(*loadedWhileWriting_);
        loadedWhileWriting_.reset();
        // As from the event loop: the rows are taken before anything is
        // told, and a note there is no room to make is not told.
        try {
            TakeLoaded(std::move(loaded));
        } catch (const std::bad_alloc&) {
        }
    }
}

} // namespace Gui
