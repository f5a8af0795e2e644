/*
 * Gathers what goes wrong while reading the panel's pictures into one queued message, caches
 * pictures read whole, and draws marked placeholders for pictures that cannot be had.
 * PictureCache::Get and Bands try a matching read made ahead on another thread, then skip a name
 * whose last failed read still matches its file's path, size and time of change, and otherwise
 * read the file; NoteRead records every outcome. The first Get or Bands also starts one check of
 * every picture's file, whose findings are folded into the same message as failed reads. The
 * shared problem queue and the shared cache live for the whole process.
 */
#include "pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <utility>

#include "pictures/design_table.h"
#include "pictures/legends.h"
#include "toolkit/resources.h"

namespace Gui {

namespace {

// Lines waiting for one message, the callback that shows it, the folder named in it, and whether a
// ShowProblems call is already posted, so that many problems in one turn of the event loop post
// only one.
struct ProblemQueue {
    std::function<void(const QString&)> show;
    QStringList lines;
    QString folder;
    bool queued = false;
    // Caches still looking at their files: what they find goes into the
    // same message.
    std::vector<PictureCache*> checking;
};

// Never destroyed: the shared cache, which reaches it as it goes, lives as
// long as the process.
ProblemQueue& Problems() {
    static auto* queue = new ProblemQueue;
    return *queue;
}

void ShowProblems() {
    ProblemQueue& queue = Problems();
    // Iterates over a copy because FinishChecks erases the cache from `checking`. Problems it
    // finds are queued while `queued` is still true, so they only append lines to this message and
    // post no second call.
    for (PictureCache* cache : std::vector<PictureCache*>(queue.checking))
        cache->FinishChecks();
    queue.queued = false;
    if (queue.lines.isEmpty() || !queue.show)
        return;
    const QString text =
        queue.lines.join(QLatin1Char('\n')) + QStringLiteral("\n\n") +
        (queue.lines.size() == 1 ? QStringLiteral("A marked placeholder is drawn in its place.")
                                 : QStringLiteral("Marked placeholders are drawn in their places.")) +
        QStringLiteral(" The pictures are read from \"%1\".").arg(QDir::toNativeSeparators(queue.folder));
    queue.lines.clear();
    const auto show = queue.show; // it may replace itself while it shows
    show(text);
}

// Lines are dropped while no report callback is set or there is no application to post to. The
// folder of the last problem is the one the message names.
void QueueProblem(const QString& folder, const QString& line) {
    ProblemQueue& queue = Problems();
    if (!queue.show || QCoreApplication::instance() == nullptr)
        return;
    queue.lines << line;
    queue.folder = folder;
    if (queue.queued)
        return;
    queue.queued = true;
    QMetaObject::invokeMethod(QCoreApplication::instance(), &ShowProblems, Qt::QueuedConnection);
}

} // namespace

void SetPictureProblemReport(std::function<void(const QString& text)> show) {
    Problems().show = std::move(show);
    // Lines queued before the callback changes are dropped, not shown through the new one.
    Problems().lines.clear();
}

// What the look at every picture's file found wrong, by picture.
struct PictureCache::Checks {
    QString folder;
    // Each picture whose check found a problem, with that result.
    std::vector<std::pair<std::string_view, PictureRead>> found;

    void Run() {
        for (const std::string_view picture : Resources::kPictureNames) {
            if (PictureRead checked = CheckPicture(folder, picture); !checked.problem.isEmpty())
                found.emplace_back(picture, std::move(checked));
        }
    }
};

// Reads made ahead; `read` is written by their thread only, `taken` by the
// cache only.
struct PictureCache::AheadReads {
    QString folder;
    std::vector<Ahead> wanted;
    std::vector<PictureRead> read;
    // Kept the same length as `wanted`, so index i of `read` and `taken` belongs to `wanted[i]`.
    std::vector<bool> taken;

    void Run() {
        for (size_t i = 0; i < wanted.size(); ++i) {
            const Ahead& ahead = wanted[i];
            // A request with no bands reads the whole picture; otherwise only the bands are read.
            read[i] = ahead.bands.empty() ? ReadPicture(folder, ahead.name)
                                          : ReadPictureBands(folder, ahead.name, ahead.size, ahead.bands);
        }
    }
};

PictureCache::PictureCache(QString folder)
    : folder_(std::move(folder)), context_(std::make_unique<QObject>()) {}

PictureCache::~PictureCache() {
    std::erase(Problems().checking, this);
}

const QImage* PictureCache::Get(std::string_view name) {
    if (const auto kept = kept_.find(name); kept != kept_.end())
        return kept->second.get();
    // Started once per cache, on the first request whichever way the request is answered.
    StartChecks();
    PictureRead read;
    // Empty bands match only a read-ahead of the whole picture.
    if (std::optional<PictureRead> ahead = TakeAhead(name, {})) {
        read = std::move(*ahead);
    } else {
        // A picture that could not be read is asked for at every call, so it
        // must cost no more than a look at the folder until its file changes.
        if (Unreadable(name))
            return nullptr;
        read = ReadPicture(folder_, name);
    }
    NoteRead(name, read);
    if (read.picture.isNull())
        return nullptr;
    // Held through a unique_ptr so the pointer handed out stays put as `kept_` grows; it lasts
    // until Release of that name or the cache's end.
    auto stored = std::make_unique<const QImage>(std::move(read.picture));
    const QImage* result = stored.get();
    kept_.emplace(std::string(name), std::move(stored));
    return result;
}

void PictureCache::NoteRead(std::string_view name, const PictureRead& read) {
    // Counts only reads that found a file, band reads included.
    if (!read.path.isEmpty())
        ++reads_[std::string(name)];
    if (!read.problem.isEmpty())
        NoteFailedRead(name, read);
    else if (const auto failed = failed_.find(name); failed != failed_.end())
        failed_.erase(failed);
}

void PictureCache::NoteFailedRead(std::string_view name, const PictureRead& read) {
    PictureRead& stamp = failed_[std::string(name)];
    stamp = read;
    // The stamp keeps only path, size and time of change, for Unreadable to compare, not pixels.
    stamp.picture = QImage();
    if (reported_.contains(name))
        return;
    // A folder that is not there at all is told about where it is looked
    // for, not picture by picture.
    if (read.path.isEmpty() && !QDir(folder_).exists())
        return;
    reported_.emplace(name);
    const QString file = read.path.isEmpty() ? PictureNameText(name) + QStringLiteral(".bmp")
                                             : QFileInfo(read.path).fileName();
    QueueProblem(folder_, QStringLiteral("\"%1\" could not be read (%2).").arg(file, read.problem));
}

bool PictureCache::Unreadable(std::string_view name) const {
    const auto failed = failed_.find(name);
    if (failed == failed_.end())
        return false;
    const PictureRead now = FindPicture(folder_, name);
    // Any change lets the read be tried again: a .png appearing beside a missing .bmp, or a
    // 200-byte file rewritten to 38528 bytes.
    return now.path == failed->second.path && now.size == failed->second.size &&
           now.modified == failed->second.modified;
}

// Only what Get already holds; it never reads or starts the checks.
const QImage* PictureCache::IfKept(std::string_view name) const {
    const auto kept = kept_.find(name);
    return kept != kept_.end() ? kept->second.get() : nullptr;
}

// Every picture that cannot be drawn is told about in one message at the
// start, not one by one as each is first shown: a look at each file's size,
// header and end, which is what a file cut short loses. The look is made on
// a thread of its own, so neither the first paint nor the first key waits
// for its thirty files.
void PictureCache::StartChecks() {
    // Stages run NotStarted, Running, TakenOver and never go back, so each cache checks its folder
    // at most once.
    if (checksStage_ != ChecksStage::NotStarted)
        return;
    checksStage_ = ChecksStage::Running;
    auto checks = std::make_shared<Checks>();
    checks->folder = folder_;
    // Registered so that ShowProblems can take over its findings first if its message is shown
    // before the check's own callback runs.
    Problems().checking.push_back(this);
    checks_.Start(std::move(checks), context_.get(), [this] { FinishChecks(); });
}

void PictureCache::FinishChecks() {
    // Reached both from the check's callback and from ShowProblems; whichever comes second finds
    // the stage past Running and returns.
    if (checksStage_ != ChecksStage::Running)
        return;
    const std::shared_ptr<Checks> checks = checks_.Take();
    checksStage_ = ChecksStage::TakenOver;
    std::erase(Problems().checking, this);
    for (const auto& [picture, checked] : checks->found) {
        // Read whole since: what that read found stands.
        if (!kept_.contains(picture))
            NoteFailedRead(picture, checked);
    }
}

void PictureCache::ReadAhead(std::vector<Ahead> reads) {
    // Only one batch at a time; a new one is refused while any of the last is still untaken.
    if (aheadReads_.Held() != nullptr)
        return;
    std::erase_if(reads, [this](const Ahead& ahead) { return kept_.contains(ahead.name); });
    if (reads.empty())
        return;
    auto ahead = std::make_shared<AheadReads>();
    ahead->folder = folder_;
    ahead->read.resize(reads.size());
    ahead->taken.resize(reads.size());
    ahead->wanted = std::move(reads);
    aheadReads_.Start(std::move(ahead));
}

// Hands over the first untaken read-ahead whose name matches and whose bands match exactly, count
// and order included. For wanted {d07 whole, k01 bands {0,100}}, TakeAhead("k01", {{0,100}}) takes
// index 1 and leaves index 0.
std::optional<PictureRead> PictureCache::TakeAhead(std::string_view name, std::span<const ColumnBand> bands) {
    if (aheadReads_.Held() == nullptr)
        return std::nullopt;
    const auto sameBands = [&](const Ahead& ahead) {
        return std::ranges::equal(ahead.bands, bands, [](const ColumnBand& a, const ColumnBand& b) {
            return a.first == b.first && a.count == b.count;
        });
    };
    AheadReads& ahead = *aheadReads_.Held();
    for (size_t i = 0; i < ahead.wanted.size(); ++i) {
        if (ahead.taken[i] || ahead.wanted[i].name != name || !sameBands(ahead.wanted[i]))
            continue;
        // Waits for the batch before touching `read`, which only the reading thread writes.
        aheadReads_.Wait();
        ahead.taken[i] = true;
        PictureRead read = std::move(ahead.read[i]);
        // Once every entry is taken the batch is let go, so ReadAhead can start another.
        if (std::ranges::all_of(ahead.taken, [](bool taken) { return taken; }))
            aheadReads_.Take();
        return read;
    }
    return std::nullopt;
}

// Unlike Get, the result is not kept; each call that misses a read-ahead reads the file again.
QImage PictureCache::Bands(std::string_view name, QSize size, std::span<const ColumnBand> bands) {
    StartChecks();
    PictureRead read;
    if (std::optional<PictureRead> ahead = TakeAhead(name, bands)) {
        read = std::move(*ahead);
    } else {
        if (Unreadable(name))
            return {};
        read = ReadPictureBands(folder_, name, size, bands);
    }
    if (read.picture.isNull() && read.problem.isEmpty())
        return {}; // not in that form: not read
    NoteRead(name, read);
    return read.picture;
}

int PictureCache::Reads(std::string_view name) const {
    const auto found = reads_.find(name);
    return found != reads_.end() ? found->second : 0;
}

void PictureCache::Release(std::string_view name) {
    // Pointers Get gave for this name no longer point to anything; the next Get reads the file
    // again.
    if (const auto kept = kept_.find(name); kept != kept_.end())
        kept_.erase(kept);
}

namespace {
// Kept apart from Shared so that SetSharedFolder can replace the cache.
std::unique_ptr<PictureCache>& SharedCache() {
    static std::unique_ptr<PictureCache> cache;
    return cache;
}
} // namespace

PictureCache& PictureCache::Shared() {
    std::unique_ptr<PictureCache>& cache = SharedCache();
    if (!cache)
        cache = std::make_unique<PictureCache>(Resources::Folder());
    return *cache;
}

void PictureCache::SetSharedFolder(const QString& folder) {
    // Destroys the old shared cache, together with every picture it kept and the pointers Get gave
    // out from it.
    SharedCache() = std::make_unique<PictureCache>(folder);
}

namespace {

const QColor kMissingInk(220, 40, 160); // no picture of ours uses it

void Hatch(QPainter& painter, const QRectF& area, const QColor& ink) {
    painter.save();
    painter.setClipRect(area);
    painter.setPen(QPen(ink, 1));
    const double step = 24;
    for (double x = area.left() - area.height(); x < area.right(); x += step)
        painter.drawLine(QPointF(x, area.bottom()), QPointF(x + area.height(), area.top()));
    painter.restore();
}

} // namespace

// Stretches to `size` without keeping the aspect ratio. The transparent fill keeps transparent
// parts of the source transparent.
QImage SmoothlyScaled(const QImage& picture, QSize size) {
    QImage scaled(size, QImage::Format_ARGB32_Premultiplied);
    scaled.fill(Qt::transparent);
    QPainter painter(&scaled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(scaled.rect(), picture, picture.rect());
    return scaled;
}

void PaintMissing(QPainter& painter, const QRectF& area, std::string_view name) {
    painter.save();
    painter.fillRect(area, QColor(48, 48, 50));
    Hatch(painter, area, QColor(70, 70, 74));
    painter.setPen(QPen(kMissingInk, 2));
    painter.drawRect(area.adjusted(1, 1, -1, -1));
    QFont font = painter.font();
    // Text scales with the area but never below 8 pixels: an area 120 high gives 5, so 8 is used.
    font.setPixelSize(std::max(8, static_cast<int>(area.height() / 24)));
    painter.setFont(font);
    painter.drawText(area.adjusted(6, 0, -6, -4), Qt::AlignLeft | Qt::AlignBottom,
                     QStringLiteral("missing picture: %1").arg(PictureNameText(name)));
    painter.restore();
}

const QImage& MissingFrame() {
    // Built on the first call and kept for the rest of the process.
    static const QImage frame = [] {
        QImage image(PanelDesign::kWidth, PanelDesign::kFrameHeight, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(58, 58, 60));
        QPainter painter(&image);
        // The display window with the annunciator row below it: transparent
        // where the five slices read it, so the display colour shows.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.fillRect(QRect(130, 100, 1220 - 130 + 90, 260), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        const QRectF plate(1970, 60, 400, 320);
        Hatch(painter, plate, QColor(80, 80, 84));
        painter.setPen(QPen(kMissingInk, 3));
        painter.drawRect(plate);
        QFont font = painter.font();
        font.setPixelSize(30);
        painter.setFont(font);
        painter.drawText(plate, Qt::AlignCenter, QStringLiteral("missing picture:\nDspFrm"));
        return image;
    }();
    return frame;
}

const QImage& MissingGlyph(std::string_view name, char32_t character, int w, int h) {
    // Kept by name alone: later calls for a name get its first image, whatever character, w or h
    // they pass. A std::map's entries stay put, so the returned references stay valid.
    static std::map<std::string, QImage, std::less<>> made;
    if (const auto found = made.find(name); found != made.end())
        return found->second;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(kMissingInk, 2, Qt::DotLine));
    painter.drawRect(QRectF(1, 1, w - 2, h - 2));
    // Only characters below 0x80 are drawn, one UTF-16 unit each; cBlank gets the dotted frame
    // alone.
    if (name != "cBlank" && character < 0x80) {
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setBold(true);
        // Nine tenths of the height: h 40 gives 36 pixels.
        font.setPixelSize(h * 9 / 10);
        painter.setFont(font);
        painter.setPen(QColor(30, 30, 30));
        painter.drawText(QRect(0, 0, w, h), Qt::AlignCenter,
                         QString(QChar(static_cast<char16_t>(character))));
    }
    painter.end();
    return made.emplace(std::string(name), std::move(image)).first->second;
}

// Made afresh at every call; nothing is kept.
QImage MissingKeyFace(int keyIndex, int w, int h, std::string_view source) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor cap(40, 40, 42);
    QColor ink(235, 235, 235);
    if (source == "KxCxG" || source == "KxDxG")
        ink = QColor(110, 170, 235);
    else if (source == "KxCxF")
        ink = QColor(235, 175, 60);
    painter.setBrush(cap);
    painter.setPen(QPen(kMissingInk, 2, Qt::DotLine));
    painter.drawRoundedRect(QRectF(2, 2, w - 4, h - 4), 12, 12);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    // A quarter of the width, with widths above 140 counted as 140 and 8 pixels at least: w 200
    // gives 35, w 20 gives 8.
    font.setPixelSize(std::max(8, std::min(w, 140) / 4));
    painter.setFont(font);
    painter.setPen(ink);
    // The generator's own text, markup and all: a stand-in only has to say
    // which key it stands for.
    const QString legend = keyIndex >= 0 && keyIndex < static_cast<int>(Legends::kKeys.size())
                               ? QString::fromUtf8(Legends::kKeys[static_cast<std::size_t>(keyIndex)].primary)
                               : QString();
    painter.drawText(QRect(0, 0, w, h), Qt::AlignCenter, legend);
    return image;
}

} // namespace Gui
