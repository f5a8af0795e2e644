/*
 * Writes and checks the application's own bitmap form. Encode lays out a 14-byte file header, a
 * 108-byte version 4 info header and zero padding up to kPixelOffset, then one 32-bit word per
 * pixel, low byte first, top row first. Header accepts only a file whose fixed fields match what
 * Encode writes, reading them back with Get16 and Get32. Parse adds the check that the file is
 * long enough for its pixels. A picture with sides from 1 to kMaxSide that Encode writes is
 * accepted back with its width, height and format.
 */
#include "bitmap_file.h"

#include <cstdint>

namespace BitmapFile {

namespace {

constexpr int kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 108; // BITMAPV4HEADER
constexpr uint32_t kBitFields = 3;
constexpr uint32_t kRedMask = 0x00FF0000;
constexpr uint32_t kGreenMask = 0x0000FF00;
constexpr uint32_t kBlueMask = 0x000000FF;
constexpr uint32_t kAlphaMask = 0xFF000000;
constexpr uint32_t kSrgb = 0x73524742;    // "sRGB"
constexpr int32_t kPixelsPerMetre = 2835; // 72 dots per inch

// Low byte first, as every number in a bitmap header is stored.
void Put16(QByteArray& out, uint16_t v) {
    out.append(static_cast<char>(v & 0xFF));
    out.append(static_cast<char>(v >> 8));
}

void Put32(QByteArray& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

} // namespace

uint16_t Get16(QByteArrayView bytes, qsizetype at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) |
                                 (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

// Builds from the highest byte down, so bytes 01 02 03 04 starting at `at` give 0x04030201; bytes
// `at` to `at` + 3 must lie inside `bytes`.
uint32_t Get32(QByteArrayView bytes, qsizetype at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

QByteArray Encode(const QImage& picture) {
    const bool alpha = picture.hasAlphaChannel();
    // Each converted pixel's value 0xAARRGGBB, written low byte first, gives blue, green, red and
    // alpha bytes in the order the masks below declare.
    const QImage pixels = picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const auto width = static_cast<uint32_t>(pixels.width());
    const auto height = static_cast<uint32_t>(pixels.height());
    // Four bytes a pixel with no row padding: a 3 x 2 picture has 24 pixel bytes.
    const uint32_t pixelBytes = width * height * 4;

    QByteArray out;
    out.reserve(kPixelOffset + static_cast<qsizetype>(pixelBytes));
    out.append("BM");
    Put32(out, static_cast<uint32_t>(kPixelOffset) + pixelBytes);
    Put32(out, 0); // two reserved words
    Put32(out, static_cast<uint32_t>(kPixelOffset));
    Put32(out, kInfoHeaderSize);
    Put32(out, width);
    // A height of 2 is stored as 0xFFFFFFFE, which marks the rows as stored top down.
    Put32(out, static_cast<uint32_t>(-static_cast<int32_t>(height))); // negative: top row first
    Put16(out, 1);                                                    // planes
    Put16(out, 32);                                                   // bits per pixel
    Put32(out, kBitFields);
    Put32(out, pixelBytes);
    Put32(out, kPixelsPerMetre);
    Put32(out, kPixelsPerMetre);
    Put32(out, 0); // colours used
    Put32(out, 0); // colours important
    Put32(out, kRedMask);
    Put32(out, kGreenMask);
    Put32(out, kBlueMask);
    Put32(out, alpha ? kAlphaMask : 0);
    Put32(out, kSrgb);
    // 36 bytes of colour end points and 12 of gamma complete the 108-byte info header at byte 122;
    // the next line pads to 128.
    out.append(QByteArray(36 + 12, '\0')); // end points and gamma, unused with sRGB
    out.append(QByteArray(kPixelOffset - out.size(), '\0'));
    for (int y = 0; y < pixels.height(); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(pixels.constScanLine(y));
        for (int x = 0; x < pixels.width(); ++x)
            Put32(out, alpha ? row[x] : (row[x] | kAlphaMask));
    }
    return out;
}

std::optional<Layout> Header(QByteArrayView head) {
    if (head.size() < kPixelOffset || head[0] != 'B' || head[1] != 'M')
        return std::nullopt;
    // Byte 10 holds the pixel offset and byte 14 the info header size; both must be exactly what
    // Encode writes.
    if (Get32(head, 10) != kPixelOffset || Get32(head, kFileHeaderSize) != kInfoHeaderSize)
        return std::nullopt;
    const auto width = static_cast<int32_t>(Get32(head, 18));
    // Only top-down files pass: the stored height is negated, so 0xFFFFFFFE gives 2 and any
    // positive stored height fails the check below; int64 keeps negating the lowest int32 from
    // overflowing.
    const auto height = -static_cast<int64_t>(static_cast<int32_t>(Get32(head, 22)));
    if (width < 1 || width > kMaxSide || height < 1 || height > kMaxSide)
        return std::nullopt;
    // One plane, 32 bits per pixel and bit-field compression, each as Encode writes them.
    if (Get16(head, 26) != 1 || Get16(head, 28) != 32 || Get32(head, 30) != kBitFields)
        return std::nullopt;
    if (Get32(head, 54) != kRedMask || Get32(head, 58) != kGreenMask || Get32(head, 62) != kBlueMask)
        return std::nullopt;
    const uint32_t alpha = Get32(head, 66);
    // The alpha mask picks the format: a full mask gives ARGB32, zero gives RGB32, and any other
    // value is refused.
    if (alpha != kAlphaMask && alpha != 0)
        return std::nullopt;
    return Layout{width, static_cast<int>(height), alpha != 0 ? QImage::Format_ARGB32 : QImage::Format_RGB32};
}

std::optional<Layout> Parse(QByteArrayView head, qint64 fileSize) {
    const auto layout = Header(head);
    // A file may be longer than its pixels, but not shorter: a 3 x 2 picture needs at least 128 +
    // 24 = 152 bytes.
    if (!layout || fileSize < layout->FileSize())
        return std::nullopt;
    return layout;
}

} // namespace BitmapFile
