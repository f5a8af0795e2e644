#include "pictures.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QStringList>

#include <sys/mman.h>
#include <sys/uio.h>

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "panel/bitmap_file.h"
#include "panel/panel_geometry.h"
#include "panel/resources.h"

namespace Gui {

namespace {

// Far above any picture of ours (the keyboards' 9 MB); a larger file is
// not read at all.
constexpr qint64 kMaxFileBytes = qint64{64} << 20;

QString Name(std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// The file of picture `name` (its .bmp, else its .png) with its size and
// time of change; an empty path when there is neither.
PictureRead Find(const QString& folder, std::string_view name) {
    PictureRead found;
    const QDir dir(folder);
    const QString bare = Name(name);
    for (const QString& path :
         {dir.filePath(bare + QStringLiteral(".bmp")), dir.filePath(bare + QStringLiteral(".png"))}) {
        const QFileInfo info(path);
        if (info.exists()) {
            found.path = path;
            found.size = info.size();
            found.modified = info.lastModified();
            break;
        }
    }
    return found;
}

QString CutShort(qint64 size, qint64 needed) {
    return QStringLiteral("the file ends after %1 of its %2 bytes").arg(size).arg(needed);
}

uint32_t Get32(QByteArrayView bytes, qsizetype at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

// Why a bitmap that another program wrote cannot be drawn whole, from its
// first bytes and its size: empty when every pixel its header declares is
// in the file. Qt would draw a short one in part, and one compressed in
// runs cannot be checked without decoding it.
QString OtherBitmapProblem(QByteArrayView head, qint64 size) {
    constexpr qsizetype kFileHeader = 14;
    constexpr uint32_t kSmallestInfoHeader = 40;
    if (head.size() < kFileHeader + 4 || head[0] != 'B' || head[1] != 'M')
        return QStringLiteral("it is not a bitmap picture");
    const uint32_t infoSize = Get32(head, kFileHeader);
    if (infoSize < kSmallestInfoHeader)
        return QStringLiteral("it is a kind of bitmap that the application does not read");
    if (head.size() < kFileHeader + kSmallestInfoHeader || size < kFileHeader + qint64{infoSize})
        return QStringLiteral("the file ends inside its header");
    const int64_t width = static_cast<int32_t>(Get32(head, 18));
    const int64_t height = static_cast<int32_t>(Get32(head, 22));
    const int64_t bits = static_cast<uint8_t>(head[28]) | (static_cast<uint8_t>(head[29]) << 8);
    const uint32_t compression = Get32(head, 30);
    if (compression != 0 && compression != 3) // plain, or plain with colour masks
        return QStringLiteral("it is a compressed bitmap, which the application does not read");
    if (width < 1 || width > BitmapFile::kMaxSide || height == 0 || std::abs(height) > BitmapFile::kMaxSide ||
        bits < 1 || bits > 32)
        return QStringLiteral("the file is damaged: its header declares no picture");
    const int64_t row = (width * bits + 31) / 32 * 4;
    const int64_t needed = int64_t{Get32(head, 10)} + row * std::abs(height);
    return size < needed ? CutShort(size, needed) : QString();
}

// A PNG file ends with its IEND chunk; a file cut short has lost it.
bool EndsAsPng(QByteArrayView tail) {
    static constexpr char kEnd[] = "\0\0\0\0IEND\xAE\x42\x60\x82";
    return tail.endsWith(QByteArrayView(kEnd, sizeof kEnd - 1));
}

// How many bytes of a file's start and end FileProblem needs.
constexpr qint64 kHeadBytes = 256;
constexpr qint64 kTailBytes = 12;

// Why the file of `size` bytes at `path`, which begins with `head` and ends
// with `tail`, cannot give a whole picture, as far as its size and header
// tell; empty when nothing is wrong with it that way.
QString FileProblem(const QString& path, QByteArrayView head, QByteArrayView tail, qint64 size) {
    if (size == 0)
        return QStringLiteral("the file is empty");
    if (size > kMaxFileBytes)
        return QStringLiteral("the file is too large for a picture (%1 bytes)").arg(size);
    if (!path.endsWith(QStringLiteral(".bmp")))
        return EndsAsPng(tail) ? QString() : QStringLiteral("the file is cut short or is not a PNG picture");
    if (const auto layout = BitmapFile::Header(head))
        return size < layout->FileSize() ? CutShort(size, layout->FileSize()) : QString();
    return OtherBitmapProblem(head, size);
}

QString CannotOpen(const QFile& file) {
    return QStringLiteral("it cannot be opened: %1").arg(file.errorString());
}

// Picture `name` of `folder` looked at without reading it: its file found
// and checked by its size, header and end (what a file cut short loses).
PictureRead CheckPicture(const QString& folder, std::string_view name) {
    PictureRead checked = Find(folder, name);
    if (checked.path.isEmpty()) {
        checked.problem = QStringLiteral("there is no such file");
        return checked;
    }
    QFile file(checked.path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        checked.problem = CannotOpen(file);
        return checked;
    }
    const QByteArray head = file.read(kHeadBytes);
    QByteArray tail;
    if (!checked.path.endsWith(QStringLiteral(".bmp")) && checked.size >= kTailBytes &&
        file.seek(checked.size - kTailBytes))
        tail = file.read(kTailBytes);
    checked.problem = FileProblem(checked.path, head, tail, checked.size);
    return checked;
}

// The pixels of a file in BitmapFile's form, `file` being open on it, read
// into a picture of its own; a null picture, and `problem` set, when they
// cannot all be read.
QImage ReadPixels(QFile& file, const BitmapFile::Layout& layout, QString& problem) {
    QImage picture = NewPicture(QSize(layout.width, layout.height), layout.format);
    if (picture.isNull()) {
        problem = QStringLiteral("there is no memory for it");
        return {};
    }
    const qint64 bytes = layout.FileSize() - BitmapFile::kPixelOffset;
    const qint64 got =
        file.seek(BitmapFile::kPixelOffset) ? file.read(reinterpret_cast<char*>(picture.bits()), bytes) : -1;
    if (got != bytes) {
        // Cut while it was being read.
        problem = CutShort(BitmapFile::kPixelOffset + std::max<qint64>(got, 0), layout.FileSize());
        return {};
    }
    return picture;
}

// Every picture of the resource folder.
constexpr std::array<std::string_view, 30> kPictureNames = {
    "d00",    "d01",   "d02",    "d03",    "d04",   "d05",   "d06",   "d07",   "d08",     "d09",
    "dpoint", "dcoma", "dminus", "cBlank", "cE",    "ciu",   "cnu",   "cP",    "cru",     "cuu",
    "cod",    "crd",   "DspFrm", "KxCxN",  "KxCxF", "KxCxG", "KxDxN", "KxDxG", "buBlack", "buGreen"};

} // namespace

namespace {

// Pages of memory of a picture's own, mapped from no file.
struct Pages {
    void* address;
    size_t size;
};

void Unmap(void* held) {
    const auto* pages = static_cast<Pages*>(held);
    munmap(pages->address, pages->size);
    delete pages;
}

constexpr size_t kHugePage = size_t{2} << 20;

} // namespace

QImage NewPicture(QSize size, QImage::Format format) {
    if (size.isEmpty() || QImage::toPixelFormat(format).bitsPerPixel() != 32)
        return {};
    const size_t bytes = size_t(size.width()) * size_t(size.height()) * 4;
    // A small one from the heap: a huge page would be mostly empty.
    if (bytes < kHugePage / 2)
        return QImage(size, format);
    // Whole huge pages, starting on one: the spare head and tail of the
    // larger mapping are given back at once.
    const size_t length = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* mapped =
        mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return {};
    auto* start = static_cast<char*>(mapped);
    auto* aligned =
        reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1));
    if (aligned != start)
        munmap(start, size_t(aligned - start));
    if (const size_t tail = size_t(start + length + kHugePage - (aligned + length)); tail != 0)
        munmap(aligned + length, tail);
    // Refused where the system has no huge pages: small pages then.
    madvise(aligned, length, MADV_HUGEPAGE);
    auto* pages = new Pages{aligned, length};
    return QImage(reinterpret_cast<uchar*>(aligned), size.width(), size.height(), qsizetype{size.width()} * 4,
                  format, &Unmap, pages);
}

PictureRead ReadPictureBands(const QString& folder, std::string_view name, QSize size,
                             std::span<const ColumnBand> bands) {
    PictureRead read = Find(folder, name);
    if (read.path.isEmpty()) {
        read.problem = QStringLiteral("there is no such file");
        return read;
    }
    QFile file(read.path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        read.problem = CannotOpen(file);
        return read;
    }
    const auto layout =
        std::endian::native == std::endian::little && read.path.endsWith(QStringLiteral(".bmp"))
            ? BitmapFile::Header(file.read(kHeadBytes))
            : std::nullopt;
    if (!layout || QSize(layout->width, layout->height) != size)
        return read; // another file: read whole
    if (read.size < layout->FileSize()) {
        read.problem = CutShort(read.size, layout->FileSize());
        return read;
    }
    // Each row is read in pieces: the bands into the picture, what lies
    // between them into scrap.
    int width = 0;
    qsizetype scrapBytes = 0;
    int column = 0;
    for (const ColumnBand& band : bands) {
        if (band.first < column || band.count < 1 || band.first + band.count > layout->width)
            return read;
        scrapBytes = std::max<qsizetype>(scrapBytes, qsizetype{band.first - column} * 4);
        width += band.count;
        column = band.first + band.count;
    }
    scrapBytes = std::max<qsizetype>(scrapBytes, qsizetype{layout->width - column} * 4);
    QImage picture = NewPicture(QSize(width, layout->height), layout->format);
    if (picture.isNull()) {
        read.problem = QStringLiteral("there is no memory for it");
        return read;
    }
    std::vector<char> scrap(static_cast<size_t>(scrapBytes));
    std::vector<iovec> pieces;
    const auto rowPieces = [&](int y) {
        char* to = reinterpret_cast<char*>(picture.scanLine(y));
        int at = 0;
        for (const ColumnBand& band : bands) {
            if (band.first > at)
                pieces.push_back({scrap.data(), size_t(band.first - at) * 4});
            pieces.push_back({to, size_t(band.count) * 4});
            to += ptrdiff_t{band.count} * 4;
            at = band.first + band.count;
        }
        if (layout->width > at)
            pieces.push_back({scrap.data(), size_t(layout->width - at) * 4});
    };
    const qint64 rowBytes = qint64{layout->width} * 4;
    const int rowsAtOnce = std::max(1, IOV_MAX / (2 * static_cast<int>(bands.size()) + 1));
    qint64 offset = BitmapFile::kPixelOffset;
    for (int y = 0; y < layout->height; y += rowsAtOnce) {
        pieces.clear();
        const int rows = std::min(rowsAtOnce, layout->height - y);
        for (int row = y; row < y + rows; ++row)
            rowPieces(row);
        const ssize_t got = preadv(file.handle(), pieces.data(), static_cast<int>(pieces.size()), offset);
        if (got != rows * rowBytes) {
            read.problem = CutShort(offset + std::max<qint64>(got, 0), layout->FileSize());
            return read;
        }
        offset += rows * rowBytes;
    }
    read.picture = std::move(picture);
    return read;
}

PictureRead ReadPicture(const QString& folder, std::string_view name) {
    PictureRead read = Find(folder, name);
    if (read.path.isEmpty()) {
        read.problem = QStringLiteral("there is no such file");
        return read;
    }
    QFile file(read.path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        read.problem = CannotOpen(file);
        return read;
    }
    const qint64 size = file.size();
    if (size > kMaxFileBytes) {
        read.problem = FileProblem(read.path, {}, {}, size);
        return read;
    }
    // Whatever becomes of the file, what is drawn is the bytes read now.
    if (std::endian::native == std::endian::little && read.path.endsWith(QStringLiteral(".bmp"))) {
        if (const auto layout = BitmapFile::Header(file.read(kHeadBytes))) {
            if (size < layout->FileSize())
                read.problem = CutShort(size, layout->FileSize());
            else
                read.picture = ReadPixels(file, *layout, read.problem);
            return read;
        }
    }
    // Any other file is small, or no picture of ours: read whole, decoded.
    const QByteArray bytes = file.seek(0) ? file.readAll() : QByteArray();
    read.problem = FileProblem(read.path, bytes, bytes, bytes.size());
    if (!read.problem.isEmpty())
        return read;
    QImage decoded;
    if (!decoded.loadFromData(bytes) || decoded.isNull()) {
        read.problem = QStringLiteral("the file is damaged or not a picture");
        return read;
    }
    if (decoded.format() != QImage::Format_ARGB32_Premultiplied)
        decoded.convertTo(QImage::Format_ARGB32_Premultiplied);
    read.picture = std::move(decoded);
    return read;
}

namespace {

struct ProblemQueue {
    std::function<void(const QString&)> show;
    QStringList lines;
    QString folder;
    bool queued = false;
};

ProblemQueue& Problems() {
    static ProblemQueue queue;
    return queue;
}

void ShowProblems() {
    ProblemQueue& queue = Problems();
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
    Problems().lines.clear();
}

PictureCache::PictureCache(QString folder) : folder_(std::move(folder)) {}

const QImage* PictureCache::Get(std::string_view name) {
    if (const auto kept = kept_.find(name); kept != kept_.end())
        return kept->second.get();
    CheckEveryPicture();
    // A picture that could not be read is asked for at every call, so it
    // must cost no more than a look at the folder until its file changes.
    if (Unreadable(name))
        return nullptr;
    PictureRead read = ReadPicture(folder_, name);
    if (!read.path.isEmpty())
        ++reads_[std::string(name)];
    if (read.picture.isNull()) {
        Failed(name, read);
        return nullptr;
    }
    if (const auto failed = failed_.find(name); failed != failed_.end())
        failed_.erase(failed);
    auto stored = std::make_unique<const QImage>(std::move(read.picture));
    const QImage* result = stored.get();
    kept_.emplace(std::string(name), std::move(stored));
    return result;
}

void PictureCache::NoteRead(std::string_view name, const PictureRead& read) {
    if (!read.path.isEmpty())
        ++reads_[std::string(name)];
    if (!read.problem.isEmpty())
        Failed(name, read);
    else if (const auto failed = failed_.find(name); failed != failed_.end())
        failed_.erase(failed);
}

void PictureCache::Failed(std::string_view name, const PictureRead& read) {
    PictureRead& stamp = failed_[std::string(name)];
    stamp = read;
    stamp.picture = QImage();
    if (reported_.contains(name))
        return;
    // A folder that is not there at all is told about where it is looked
    // for, not picture by picture.
    if (read.path.isEmpty() && !QDir(folder_).exists())
        return;
    reported_.emplace(name);
    const QString file =
        read.path.isEmpty() ? Name(name) + QStringLiteral(".bmp") : QFileInfo(read.path).fileName();
    QueueProblem(folder_, QStringLiteral("\"%1\" could not be read (%2).").arg(file, read.problem));
}

bool PictureCache::Unreadable(std::string_view name) const {
    const auto failed = failed_.find(name);
    if (failed == failed_.end())
        return false;
    const PictureRead now = Find(folder_, name);
    return now.path == failed->second.path && now.size == failed->second.size &&
           now.modified == failed->second.modified;
}

const QImage* PictureCache::Kept(std::string_view name) const {
    const auto kept = kept_.find(name);
    return kept != kept_.end() ? kept->second.get() : nullptr;
}

// Every picture that cannot be drawn is told about in one message at the
// start, not one by one as each is first shown: a look at each file's size,
// header and end, which is what a file cut short loses.
void PictureCache::CheckEveryPicture() {
    if (checked_)
        return;
    checked_ = true;
    for (const std::string_view picture : kPictureNames) {
        if (const PictureRead checked = CheckPicture(folder_, picture); !checked.problem.isEmpty())
            Failed(picture, checked);
    }
}

QImage PictureCache::Bands(std::string_view name, QSize size, std::span<const ColumnBand> bands) {
    CheckEveryPicture();
    if (Unreadable(name))
        return {};
    PictureRead read = ReadPictureBands(folder_, name, size, bands);
    if (read.picture.isNull() && read.problem.isEmpty())
        return {};
    if (!read.path.isEmpty())
        ++reads_[std::string(name)];
    if (!read.problem.isEmpty()) {
        Failed(name, read);
        return {};
    }
    return read.picture;
}

int PictureCache::Reads(std::string_view name) const {
    const auto found = reads_.find(name);
    return found != reads_.end() ? found->second : 0;
}

void PictureCache::Release(std::string_view name) {
    if (const auto kept = kept_.find(name); kept != kept_.end())
        kept_.erase(kept);
}

namespace {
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

// The primary legend of each key, by key index.
constexpr std::array<const char*, 39> kLegends = {
    "0",      "1",       "2",  "3",   "4",      "5",   "6",   "7",       "8",        "9",
    "\u00f7", "n",       "i",  "PV",  "PMT",    "FV",  "CHS", "\u00d7",  "y\u02e3",  "1/x",
    "%T",     "\u0394%", "%",  "EEX", "\u2212", "R/S", "SST", "R\u2193", "x\u21c4y", "CLx",
    "ENTER",  "+",       "ON", "f",   "g",      "STO", "RCL", ".",       "\u03a3+"};

} // namespace

void PaintMissing(QPainter& painter, const QRectF& area, std::string_view name) {
    painter.save();
    painter.fillRect(area, QColor(48, 48, 50));
    Hatch(painter, area, QColor(70, 70, 74));
    painter.setPen(QPen(kMissingInk, 2));
    painter.drawRect(area.adjusted(1, 1, -1, -1));
    QFont font = painter.font();
    font.setPixelSize(std::max(8, static_cast<int>(area.height() / 24)));
    painter.setFont(font);
    painter.drawText(area.adjusted(6, 0, -6, -4), Qt::AlignLeft | Qt::AlignBottom,
                     QStringLiteral("missing picture: %1").arg(Name(name)));
    painter.restore();
}

const QImage& MissingFrame() {
    static const QImage frame = [] {
        QImage image(PanelGeometry::kFramePictureWidth, PanelGeometry::kFramePictureHeight,
                     QImage::Format_ARGB32_Premultiplied);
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
    static std::map<std::string, QImage, std::less<>> made;
    if (const auto found = made.find(name); found != made.end())
        return found->second;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(kMissingInk, 2, Qt::DotLine));
    painter.drawRect(QRectF(1, 1, w - 2, h - 2));
    if (name != "cBlank" && character < 0x80) {
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setBold(true);
        font.setPixelSize(h * 9 / 10);
        painter.setFont(font);
        painter.setPen(QColor(30, 30, 30));
        painter.drawText(QRect(0, 0, w, h), Qt::AlignCenter,
                         QString(QChar(static_cast<char16_t>(character))));
    }
    painter.end();
    return made.emplace(std::string(name), std::move(image)).first->second;
}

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
    font.setPixelSize(std::max(8, std::min(w, 140) / 4));
    painter.setFont(font);
    painter.setPen(ink);
    const QString legend = keyIndex >= 0 && keyIndex < static_cast<int>(kLegends.size())
                               ? QString::fromUtf8(kLegends[keyIndex])
                               : QString();
    painter.drawText(QRect(0, 0, w, h), Qt::AlignCenter, legend);
    return image;
}

} // namespace Gui
