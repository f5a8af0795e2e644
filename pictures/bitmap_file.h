// The file form of the application's pictures: an uncompressed 32-bit
// bitmap (BMP, with a version 4 header) whose rows are stored top down from
// byte kPixelOffset on. Its pixel rows are laid out exactly as a QImage's
// of format ARGB32 (RGB32 when the picture has no alpha channel) on a
// little-endian machine, so the application reads its pixels straight into
// the memory it draws from: nothing is decoded and nothing is converted. Any
// other viewer reads it as an ordinary bitmap.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

#include <cstdint>
#include <optional>

namespace BitmapFile {

// Where the pixels begin: a multiple of 4, as QImage requires of its rows.
inline constexpr qsizetype kPixelOffset = 128;
// Larger pictures are not in this form (no picture of ours comes near).
inline constexpr int kMaxSide = 16384;

// The file's bytes for a picture of any format: straight (not
// premultiplied) alpha, or no alpha channel when the picture has none.
QByteArray Encode(const QImage& picture);

struct Layout {
    int width = 0;
    int height = 0;
    QImage::Format format = QImage::Format_ARGB32; // ARGB32 or RGB32
    // The size of the whole file: the header and every pixel.
    qint64 FileSize() const { return kPixelOffset + qint64{width} * height * 4; }
};

// The layout a file in exactly this form declares in its first
// kPixelOffset bytes, whatever its size; nothing for any other file.
std::optional<Layout> Header(QByteArrayView head);

// The layout of a file in exactly this form, read from its first
// kPixelOffset bytes and its size; nothing for any other file, including
// one too short for its pixels.
std::optional<Layout> Parse(QByteArrayView head, qint64 fileSize);

// The little-endian 16- and 32-bit words at byte `at` of `bytes`, which
// holds them: how every bitmap header stores its numbers.
uint16_t Get16(QByteArrayView bytes, qsizetype at);
uint32_t Get32(QByteArrayView bytes, qsizetype at);

} // namespace BitmapFile
