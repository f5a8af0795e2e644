// The file form of the application's pictures: an uncompressed 32-bit
// bitmap (BMP, with a version 4 header) whose rows are stored top down from
// byte kPixelOffset on. Its pixel rows are laid out exactly as a QImage's
// of format ARGB32 (RGB32 when the picture has no alpha channel) on a
// little-endian machine, so the application maps such a file and draws from
// it in place: nothing is decoded and nothing is copied, and the pages are
// the file's own rather than fresh memory. Any other viewer reads it as an
// ordinary bitmap.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>

#include <optional>

namespace BitmapFile {

// Where the pixels begin: a multiple of 4, as QImage requires of its rows.
inline constexpr qsizetype kPixelOffset = 128;
// Larger pictures are not read in place (no picture of ours comes near).
inline constexpr int kMaxSide = 16384;

// The file's bytes for a picture of any format: straight (not
// premultiplied) alpha, or no alpha channel when the picture has none.
QByteArray Encode(const QImage& picture);

struct Layout {
    int width = 0;
    int height = 0;
    QImage::Format format = QImage::Format_ARGB32; // ARGB32 or RGB32
};

// The layout of a file in exactly this form, read from its first
// kPixelOffset bytes and its size; nothing for any other file, including
// one too short for its pixels.
std::optional<Layout> Parse(QByteArrayView head, qint64 fileSize);

} // namespace BitmapFile
