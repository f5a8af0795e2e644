#include "pictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <array>
#include <bit>

#include "panel/bitmap_file.h"
#include "panel/panel_geometry.h"
#include "panel/resources.h"

namespace Gui {

PictureCache::PictureCache(QString folder) : folder_(std::move(folder)) {}

namespace {

// The picture of a file in BitmapFile's form, its pixels read in place from
// the mapped file, which the picture keeps open; a null picture for any
// other file.
QImage ReadInPlace(const QString& path) {
    if constexpr (std::endian::native != std::endian::little)
        return {};
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return {};
    const auto layout = BitmapFile::Parse(file->read(BitmapFile::kPixelOffset), file->size());
    if (!layout)
        return {};
    const qint64 bytes = qint64{layout->width} * layout->height * 4;
    const uchar* pixels = file->map(BitmapFile::kPixelOffset, bytes);
    if (pixels == nullptr)
        return {};
    QFile* held = file.release();
    return QImage(
        pixels, layout->width, layout->height, layout->width * 4, layout->format,
        [](void* owner) { delete static_cast<QFile*>(owner); }, held);
}

} // namespace

const QImage* PictureCache::Get(std::string_view name) {
    if (const auto kept = kept_.find(name); kept != kept_.end())
        return kept->second.get();
    const QDir folder(folder_);
    const QString bare = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    // A miss is asked again at every call, so it must cost no more than a
    // look at the folder.
    QString file = folder.filePath(bare + QStringLiteral(".bmp"));
    if (!QFileInfo::exists(file)) {
        file = folder.filePath(bare + QStringLiteral(".png"));
        if (!QFileInfo::exists(file))
            return nullptr;
    }
    ++reads_[std::string(name)];
    QImage picture = ReadInPlace(file);
    if (picture.isNull()) {
        picture.load(file);
        if (picture.isNull())
            return nullptr;
        if (picture.format() != QImage::Format_ARGB32_Premultiplied)
            picture.convertTo(QImage::Format_ARGB32_Premultiplied);
    }
    auto stored = std::make_unique<const QImage>(std::move(picture));
    const QImage* result = stored.get();
    kept_.emplace(std::string(name), std::move(stored));
    return result;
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

QString Name(std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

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
