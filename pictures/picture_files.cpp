#include "picture_files.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "pictures/bitmap_file.h"

namespace Gui {

namespace {

// Far above any picture of ours (the keyboards' 9 MB); a larger file is
// not read at all.
constexpr qint64 kMaxFileBytes = qint64{64} << 20;

QString CutShort(qint64 size, qint64 needed) {
    return QStringLiteral("the file ends after %1 of its %2 bytes").arg(size).arg(needed);
}

// Why the decoder would refuse to make a picture of `size` whose pixels take
// `bits` each: it refuses one beyond its allocation limit, and counts at
// least 32 bits a pixel whatever it makes (an 8-bit grey picture counts as
// much as one in colour); empty when it would make it.
QString AllocationProblem(QSize size, int bits) {
    const qint64 limit = qint64{QImageReader::allocationLimit()} << 20;
    const qint64 bytes = qint64{size.width()} * std::max(bits, 32) / 8 * size.height();
    if (limit <= 0 || bytes <= limit)
        return {};
    return QStringLiteral("the picture is too large to draw (%1 x %2 pixels)")
        .arg(size.width())
        .arg(size.height());
}

// Why a bitmap that another program wrote cannot be drawn whole, from its
// first bytes and its size: empty when the decoder takes it and every pixel
// it reads is in the file. What the decoder would refuse is refused here
// already, so that the look at the start tells it; and the pixels are
// counted from where the decoder reads them: the declared offset, or the
// end of the headers, colour masks and palette where that lies further on
// (it never seeks back). Qt would draw a short one in part, and one
// compressed in runs cannot be checked without decoding it.
QString OtherBitmapProblem(QByteArrayView head, qint64 size) {
    constexpr qsizetype kFileHeader = 14;
    constexpr uint32_t kSmallestInfoHeader = 40;
    constexpr uint32_t kMaskedInfoHeader = 108; // the smallest that holds the colour masks
    constexpr uint32_t kBitFields = 3;
    if (head.size() < kFileHeader + 4 || head[0] != 'B' || head[1] != 'M')
        return QStringLiteral("it is not a bitmap picture");
    // The info headers the decoder reads, the oldest (12 bytes) excepted.
    const uint32_t infoSize = BitmapFile::Get32(head, kFileHeader);
    if (infoSize != kSmallestInfoHeader && infoSize != 64 && infoSize != 108 && infoSize != 124)
        return QStringLiteral("it is a kind of bitmap that the application does not read");
    if (head.size() < kFileHeader + kSmallestInfoHeader || size < kFileHeader + qint64{infoSize})
        return QStringLiteral("the file ends inside its header");
    const int64_t width = static_cast<int32_t>(BitmapFile::Get32(head, 18));
    const int64_t height = static_cast<int32_t>(BitmapFile::Get32(head, 22));
    const uint16_t planes = BitmapFile::Get16(head, 26);
    const int64_t bits = BitmapFile::Get16(head, 28);
    const uint32_t compression = BitmapFile::Get32(head, 30);
    if (compression != 0 && compression != kBitFields) // plain, or plain with colour masks
        return QStringLiteral("it is a compressed bitmap, which the application does not read");
    const bool depthKnown = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (planes != 1 || !depthKnown || (compression == kBitFields && bits != 16 && bits != 32) || width < 1 ||
        width > BitmapFile::kMaxSide || height == 0 || std::abs(height) > BitmapFile::kMaxSide)
        return QStringLiteral("the file is damaged: its header declares no picture");
    // Up to 8 bits a pixel, a palette of the colours declared, else of all
    // that the depth allows.
    int64_t colours = 0;
    if (bits <= 8) {
        const uint32_t declared = BitmapFile::Get32(head, 46);
        colours = declared != 0 ? int64_t{declared} : int64_t{1} << bits;
        if (colours > 256)
            return QStringLiteral("the file is damaged: its palette declares %1 colours").arg(colours);
    }
    // The decoder reads the three colour masks after a header too small to
    // hold them, whatever the header says of itself, and the alpha mask
    // only from one that holds it. It takes a mask of all 32 bits for no
    // mask at all and refuses the picture.
    const bool masked = compression == kBitFields;
    const bool masksAfter = masked && infoSize < kMaskedInfoHeader;
    if (masked) {
        const qsizetype at =
            masksAfter ? kFileHeader + qsizetype{infoSize} : kFileHeader + kSmallestInfoHeader;
        const int count = masksAfter ? 3 : 4;
        if (head.size() < at + 4 * count)
            return QStringLiteral("the file ends inside its header");
        for (int i = 0; i < count; ++i) {
            if (BitmapFile::Get32(head, at + 4 * i) == 0xFFFFFFFF)
                return QStringLiteral("the file is damaged: a colour mask takes all 32 bits");
        }
    }
    if (QString problem = AllocationProblem(QSize(int(width), int(std::abs(height))), 32); !problem.isEmpty())
        return problem;
    const int64_t masks = masksAfter ? 12 : 0;
    const int64_t headers = kFileHeader + int64_t{infoSize} + masks + 4 * colours;
    // Read as a signed number: one below 0 is no offset at all.
    const int64_t offset = static_cast<int32_t>(BitmapFile::Get32(head, 10));
    const int64_t row = (width * bits + 31) / 32 * 4;
    const int64_t needed = std::max(offset, headers) + row * std::abs(height);
    return size < needed ? CutShort(size, needed) : QString();
}

// A PNG file begins with its signature and header chunk and ends with its
// IEND chunk: a file cut short has lost its end, and a file of another kind
// under a PNG's name lacks the start.
bool IsWholePng(QByteArrayView head, QByteArrayView tail) {
    static constexpr char kStart[] = "\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR";
    static constexpr char kEnd[] = "\0\0\0\0IEND\xAE\x42\x60\x82";
    return head.startsWith(QByteArrayView(kStart, sizeof kStart - 1)) &&
           tail.endsWith(QByteArrayView(kEnd, sizeof kEnd - 1));
}

bool IsBitmapName(const QString& path) {
    return path.endsWith(QStringLiteral(".bmp"));
}

// A reader of the kind the file's name gives, never of what its bytes look
// like: a file is checked as that kind.
void ReadAsNamed(QImageReader& reader, bool bitmap) {
    reader.setFormat(bitmap ? QByteArrayLiteral("bmp") : QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
}

// Why the decoder would refuse a PNG from what it reads before the pixels:
// its header chunk, which the PNG library checks in full (sizes, depth,
// colour type, methods, checksum), and the picture it would make, against
// its allocation limit. `file` is open on the whole file. Empty when
// nothing is wrong that way; damage among the pixels is found only by
// decoding them.
QString PngHeaderProblem(QIODevice& file) {
    if (!file.seek(0))
        return QStringLiteral("the file cannot be read");
    QImageReader reader(&file);
    ReadAsNamed(reader, false);
    const QSize size = reader.size();
    const QImage::Format format = reader.imageFormat();
    if (size.isEmpty() || format == QImage::Format_Invalid)
        return QStringLiteral("the file is damaged: its header declares no picture");
    return AllocationProblem(size, QImage::toPixelFormat(format).bitsPerPixel());
}

// The bytes of a file as the decoder is given them, noting whether it ever
// looked for bytes that are not there: a read that came back short or a
// seek past the end. Where it did, what it made holds pixels from no file.
class FileBytes final : public QBuffer {
  public:
    explicit FileBytes(QByteArray* bytes) : QBuffer(bytes) {}
    bool seek(qint64 pos) override {
        const bool done = QBuffer::seek(pos);
        overran_ = overran_ || !done;
        return done;
    }
    bool Overran() const { return overran_; }

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 got = QBuffer::readData(data, maxSize);
        overran_ = overran_ || got < maxSize;
        return got;
    }

  private:
    bool overran_ = false;
};

// Why a picture's name stands for something that is not read.
QString KindProblem(bool folder) {
    return folder ? QStringLiteral("it is a folder") : QStringLiteral("it is not a regular file");
}

QString CannotOpen(const QString& why) {
    return QStringLiteral("it cannot be opened: %1").arg(why);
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
    if (!IsBitmapName(path))
        return IsWholePng(head, tail) ? QString()
                                      : QStringLiteral("the file is cut short or is not a PNG picture");
    if (const auto layout = BitmapFile::Header(head))
        return size < layout->FileSize() ? CutShort(size, layout->FileSize()) : QString();
    return OtherBitmapProblem(head, size);
}

// Picture `name`'s file found and opened as `file`; false, with the problem
// told in `read`, when there is none, it is no regular file, or it cannot
// be opened. Its kind is asked before it is opened, and again of what was
// opened, without waiting: opening a pipe would wait for a writer for good,
// and a device may never end, so neither is read even when one took the
// file's place between the two.
bool OpenPicture(const QString& folder, std::string_view name, PictureRead& read, QFile& file) {
    read = FindPicture(folder, name);
    if (read.path.isEmpty())
        read.problem = QStringLiteral("there is no such file");
    if (!read.problem.isEmpty())
        return false;
    const int handle =
        ::open(QFile::encodeName(read.path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (handle < 0) {
        const int error = errno;
        read.problem = CannotOpen(qt_error_string(error));
        return false;
    }
    struct stat opened {};
    if (::fstat(handle, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        read.problem = KindProblem(S_ISDIR(opened.st_mode));
        ::close(handle);
        return false;
    }
    if (!file.open(handle, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        read.problem = CannotOpen(file.errorString());
        ::close(handle);
        return false;
    }
    return true;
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

// How bands of columns lie in a row of the file: the width of the picture
// they make side by side, and the most bytes that lie between two of them
// or at either end, read into scrap.
struct BandsInRow {
    int width;
    qsizetype scrapBytes;
};

// None when `bands` are not left to right, apart and within a row of
// `rowWidth` pixels.
std::optional<BandsInRow> PlaceBands(std::span<const ColumnBand> bands, int rowWidth) {
    BandsInRow placed{0, 0};
    int column = 0;
    for (const ColumnBand& band : bands) {
        if (band.first < column || band.count < 1 || band.first + band.count > rowWidth)
            return std::nullopt;
        placed.scrapBytes = std::max<qsizetype>(placed.scrapBytes, qsizetype{band.first - column} * 4);
        placed.width += band.count;
        column = band.first + band.count;
    }
    placed.scrapBytes = std::max<qsizetype>(placed.scrapBytes, qsizetype{rowWidth - column} * 4);
    return placed;
}

// Reads `bands` of every row of the pixels of the file open as `handle`,
// which is in BitmapFile's form as `layout` says, into `picture`; each row in
// pieces, the bands into the picture and what lies between them into scrap,
// as many rows at a call as the system takes pieces. Empty when every row
// was read, else why not.
QString ReadBandRows(int handle, const BitmapFile::Layout& layout, std::span<const ColumnBand> bands,
                     qsizetype scrapBytes, QImage& picture) {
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
        if (layout.width > at)
            pieces.push_back({scrap.data(), size_t(layout.width - at) * 4});
    };
    const qint64 rowBytes = qint64{layout.width} * 4;
    const int rowsAtOnce = std::max(1, IOV_MAX / (2 * static_cast<int>(bands.size()) + 1));
    qint64 offset = BitmapFile::kPixelOffset;
    for (int y = 0; y < layout.height; y += rowsAtOnce) {
        pieces.clear();
        const int rows = std::min(rowsAtOnce, layout.height - y);
        for (int row = y; row < y + rows; ++row)
            rowPieces(row);
        const ssize_t got = preadv(handle, pieces.data(), static_cast<int>(pieces.size()), offset);
        if (got != rows * rowBytes)
            return CutShort(offset + std::max<qint64>(got, 0), layout.FileSize());
        offset += rows * rowBytes;
    }
    return {};
}

} // namespace

QString PictureNameText(std::string_view name) {
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// The file of picture `name` (its .bmp, else its .png) with its size and
// time of change; an empty path when there is neither, and a problem when it
// is no regular file.
PictureRead FindPicture(const QString& folder, std::string_view name) {
    PictureRead found;
    const QDir dir(folder);
    const QString bare = PictureNameText(name);
    for (const QString& path :
         {dir.filePath(bare + QStringLiteral(".bmp")), dir.filePath(bare + QStringLiteral(".png"))}) {
        const QFileInfo info(path);
        if (info.exists()) {
            found.path = path;
            found.size = info.size();
            found.modified = info.lastModified();
            if (!info.isFile())
                found.problem = KindProblem(info.isDir());
            break;
        }
    }
    return found;
}

// Picture `name` of `folder` looked at without reading it: its file found
// and checked by its size, header and end (what a file cut short loses).
PictureRead CheckPicture(const QString& folder, std::string_view name) {
    PictureRead checked;
    QFile file;
    if (!OpenPicture(folder, name, checked, file))
        return checked;
    const QByteArray head = file.read(kHeadBytes);
    QByteArray tail;
    if (!IsBitmapName(checked.path) && checked.size >= kTailBytes && file.seek(checked.size - kTailBytes))
        tail = file.read(kTailBytes);
    checked.problem = FileProblem(checked.path, head, tail, checked.size);
    if (checked.problem.isEmpty() && !IsBitmapName(checked.path))
        checked.problem = PngHeaderProblem(file);
    return checked;
}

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
    // Refused where the system has no huge pages: small pages then. One
    // that fills no huge page keeps small pages, as a huge page would hold
    // it and as much again for nothing (the frame's bands: 1.3 MB).
    madvise(aligned, length, bytes >= kHugePage ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    auto* pages = new Pages{aligned, length};
    return QImage(reinterpret_cast<uchar*>(aligned), size.width(), size.height(), qsizetype{size.width()} * 4,
                  format, &Unmap, pages);
}

PictureRead ReadPictureBands(const QString& folder, std::string_view name, QSize size,
                             std::span<const ColumnBand> bands) {
    PictureRead read;
    QFile file;
    if (!OpenPicture(folder, name, read, file))
        return read;
    const auto layout = std::endian::native == std::endian::little && IsBitmapName(read.path)
                            ? BitmapFile::Header(file.read(kHeadBytes))
                            : std::nullopt;
    if (!layout || QSize(layout->width, layout->height) != size)
        return read; // another file: read whole
    if (read.size < layout->FileSize()) {
        read.problem = CutShort(read.size, layout->FileSize());
        return read;
    }
    const std::optional<BandsInRow> placed = PlaceBands(bands, layout->width);
    if (!placed)
        return read;
    QImage picture = NewPicture(QSize(placed->width, layout->height), layout->format);
    if (picture.isNull()) {
        read.problem = QStringLiteral("there is no memory for it");
        return read;
    }
    read.problem = ReadBandRows(file.handle(), *layout, bands, placed->scrapBytes, picture);
    if (read.problem.isEmpty())
        read.picture = std::move(picture);
    return read;
}

PictureRead ReadPicture(const QString& folder, std::string_view name) {
    PictureRead read;
    QFile file;
    if (!OpenPicture(folder, name, read, file))
        return read;
    const qint64 size = file.size();
    if (size > kMaxFileBytes) {
        read.problem = FileProblem(read.path, {}, {}, size);
        return read;
    }
    // Whatever becomes of the file, what is drawn is the bytes read now.
    if (std::endian::native == std::endian::little && IsBitmapName(read.path)) {
        if (const auto layout = BitmapFile::Header(file.read(kHeadBytes))) {
            if (size < layout->FileSize())
                read.problem = CutShort(size, layout->FileSize());
            else
                read.picture = ReadPixels(file, *layout, read.problem);
            return read;
        }
    }
    // Any other file is small, or no picture of ours: read whole, checked as
    // at the start, decoded.
    QByteArray bytes = file.seek(0) ? file.readAll() : QByteArray();
    read.problem = FileProblem(read.path, bytes, bytes, bytes.size());
    if (!read.problem.isEmpty())
        return read;
    read.picture = DecodePicture(bytes, IsBitmapName(read.path), read.problem);
    return read;
}

QImage DecodePicture(QByteArray bytes, bool bitmap, QString& problem) {
    if (!bitmap) {
        QBuffer header(&bytes);
        header.open(QIODevice::ReadOnly);
        problem = PngHeaderProblem(header);
        if (!problem.isEmpty())
            return {};
    }
    FileBytes file(&bytes);
    file.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QImageReader reader(&file);
    ReadAsNamed(reader, bitmap);
    QImage decoded = reader.read();
    if (decoded.isNull()) {
        problem = QStringLiteral("the file is damaged or not a picture");
        return {};
    }
    if (file.Overran()) {
        // The decoder fills what it cannot read with whatever the memory held.
        problem = QStringLiteral("the file ends before the last of its pixels");
        return {};
    }
    if (decoded.format() != QImage::Format_ARGB32_Premultiplied)
        decoded.convertTo(QImage::Format_ARGB32_Premultiplied);
    if (decoded.isNull()) {
        problem = QStringLiteral("there is no memory for it");
        return {};
    }
    return decoded;
}

} // namespace Gui
