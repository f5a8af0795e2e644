// Bitmaps and PNGs of other writers, damaged in their headers, through the
// look at the start and through the read that draws: both say the same of
// every file, and what is drawn is what Qt's decoder makes of the file's
// own bytes. Every file is built here, header field by header field.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pictures/picture_files.h"

namespace {

// Writes the little-endian word v at byte `at`.
void Le16(QByteArray& bytes, qsizetype at, uint16_t v) {
    qToLittleEndian(v, bytes.data() + at);
}
void Le32(QByteArray& bytes, qsizetype at, uint32_t v) {
    qToLittleEndian(v, bytes.data() + at);
}

// A bitmap as another writer may lay it out: file header, info header of
// `info` bytes, the three colour masks after it when `masksAfter`, a
// palette of `stored` colours, then the pixel rows at `pixelsAt` (the end
// of all that when -1), rows bottom up unless `height` is negative. The
// file header declares `offset` (pixelsAt when -1); `chop` bytes are cut
// from the end. Pixel bytes follow a pattern, so that a row read from the
// wrong place shows.
struct Bitmap {
    uint32_t info = 40;
    uint16_t bits = 32;
    uint32_t compression = 0;
    int32_t width = 8;
    int32_t height = -6;
    uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0};
    bool masksAfter = false;
    uint32_t declaredColours = 0;
    int stored = -1; // colours in the palette: the declared number, else all the depth allows
    int64_t pixelsAt = -1;
    int64_t offset = -1;
    int chop = 0;

    QByteArray Bytes() const {
        QByteArray b(14 + qsizetype{info}, '\0');
        b[0] = 'B';
        b[1] = 'M';
        Le32(b, 14, info);
        Le32(b, 18, static_cast<uint32_t>(width));
        Le32(b, 22, static_cast<uint32_t>(height));
        Le16(b, 26, 1);
        Le16(b, 28, bits);
        Le32(b, 30, compression);
        Le32(b, 46, declaredColours);
        if (info >= 56) {
            for (int i = 0; i < 4; ++i)
                Le32(b, 54 + 4 * i, masks[i]);
        }
        if (masksAfter) {
            b.append(QByteArray(12, '\0'));
            for (int i = 0; i < 3; ++i)
                Le32(b, 14 + qsizetype{info} + 4 * i, masks[i]);
        }
        int colours = stored;
        if (colours < 0)
            colours = bits > 8 ? 0 : (declaredColours != 0 ? int(declaredColours) : 1 << bits);
        for (int c = 0; c < colours; ++c)
            b.append(QByteArray::fromHex("40804000"));
        if (pixelsAt >= 0)
            b.resize(pixelsAt, '\0');
        const auto at = static_cast<uint32_t>(b.size());
        const qsizetype rowBytes = (qsizetype{width} * bits + 31) / 32 * 4;
        for (qsizetype i = 0; i < rowBytes * std::abs(height); ++i)
            b.append(static_cast<char>((i * 37 + 11) & 0xFF));
        Le32(b, 10, offset >= 0 ? static_cast<uint32_t>(offset) : at);
        b.chop(chop);
        Le32(b, 2, static_cast<uint32_t>(b.size()));
        return b;
    }
};

uint32_t Crc32(QByteArrayView bytes) {
    uint32_t crc = 0xFFFFFFFF;
    for (const char c : bytes) {
        crc ^= static_cast<uint8_t>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray Chunk(const char* type, const QByteArray& data, bool goodCrc = true) {
    QByteArray chunk(4, '\0');
    qToBigEndian(static_cast<uint32_t>(data.size()), chunk.data());
    const QByteArray body = QByteArray(type, 4) + data;
    chunk += body;
    QByteArray crc(4, '\0');
    qToBigEndian(Crc32(body) ^ (goodCrc ? 0u : 1u), crc.data());
    return chunk + crc;
}

// A PNG with the header chunk given; its pixels are whole when the header
// is good and the picture small, else a single row stands for them.
struct Png {
    uint32_t width = 8;
    uint32_t height = 6;
    uint8_t depth = 8;
    uint8_t colourType = 6;
    bool goodCrc = true;
    QByteArray transparent; // a tRNS chunk's data, when not empty

    QByteArray Bytes() const {
        QByteArray header(13, '\0');
        qToBigEndian(width, header.data());
        qToBigEndian(height, header.data() + 4);
        header[8] = static_cast<char>(depth);
        header[9] = static_cast<char>(colourType);
        const int channels = colourType == 0 ? 1 : colourType == 2 ? 3 : colourType == 4 ? 2 : 4;
        const qint64 rowBytes = (qint64{width} * channels * depth + 7) / 8 + 1; // with its filter byte
        const qint64 rows = qint64{width} * height <= 1 << 20 ? height : 1;
        QByteArray raw;
        for (qint64 y = 0; y < rows; ++y) {
            raw.append('\0');
            for (qint64 i = 1; i < rowBytes; ++i)
                raw.append(static_cast<char>((i * 7 + y) & 0xFF));
        }
        QByteArray png = QByteArray::fromHex("89504e470d0a1a0a") + Chunk("IHDR", header, goodCrc);
        if (!transparent.isEmpty())
            png += Chunk("tRNS", transparent);
        return png + Chunk("IDAT", qCompress(raw).mid(4)) + Chunk("IEND", {});
    }
};

// What Qt's decoder makes of the bytes, and whether it looked for bytes
// that are not in them: a read that came back short or a seek past the end.
struct Decoded {
    QImage picture;
    bool overran = false;
};

class Watched final : public QBuffer {
  public:
    explicit Watched(QByteArray* bytes) : QBuffer(bytes) {}
    bool overran = false;
    bool seek(qint64 pos) override {
        const bool done = QBuffer::seek(pos);
        overran = overran || !done;
        return done;
    }

  protected:
    qint64 readData(char* data, qint64 maxSize) override {
        const qint64 got = QBuffer::readData(data, maxSize);
        overran = overran || got < maxSize;
        return got;
    }
};

Decoded Decode(QByteArray bytes, const char* format) {
    Watched device(&bytes);
    device.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QImageReader reader(&device, format);
    reader.setAutoDetectImageFormat(false);
    Decoded decoded;
    decoded.picture = reader.read();
    decoded.overran = device.overran;
    return decoded;
}

// Sets the decoder's allocation limit for one row, when it gives one.
class AllocationLimit {
  public:
    explicit AllocationLimit(int megabytes) : kept_(QImageReader::allocationLimit()) {
        if (megabytes != 0)
            QImageReader::setAllocationLimit(megabytes);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(kept_); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

  private:
    int kept_;
};

struct Header {
    std::string rule;
    QByteArray bytes;
    bool drawn;
    int limitMegabytes = 0; // the decoder's allocation limit for this row; 0 keeps Qt's
};

Bitmap MaskedBitmap(uint32_t info) {
    Bitmap b;
    b.info = info;
    b.compression = 3;
    b.masksAfter = info < 108;
    return b;
}

std::vector<Header> Headers() {
    std::vector<Header> rows;
    const auto bitmap = [&](std::string rule, const Bitmap& b, bool drawn, int limit = 0) {
        rows.push_back({"bitmap: " + rule, b.Bytes(), drawn, limit});
    };
    const auto png = [&](std::string rule, const Png& p, bool drawn, int limit = 0) {
        rows.push_back({"PNG: " + rule, p.Bytes(), drawn, limit});
    };

    // The decoder reads three colour masks after any header shorter than
    // 108 bytes, so pixels placed straight after it lose their last 12
    // bytes to the end of the file.
    Bitmap noMasks64 = MaskedBitmap(64);
    noMasks64.masksAfter = false;
    bitmap("64-byte header, masks, pixels at 78 where the masks go", noMasks64, false);
    Bitmap noMasks40 = MaskedBitmap(40);
    noMasks40.masksAfter = false;
    bitmap("40-byte header, masks, pixels at 54 where the masks go", noMasks40, false);
    bitmap("64-byte header with its masks after it", MaskedBitmap(64), true);
    bitmap("40-byte header with its masks after it", MaskedBitmap(40), true);
    Bitmap masks565 = MaskedBitmap(40);
    masks565.bits = 16;
    masks565.masks[0] = 0xF800;
    masks565.masks[1] = 0x07E0;
    masks565.masks[2] = 0x001F;
    bitmap("16 bits, 5-6-5 masks after a 40-byte header", masks565, true);
    bitmap("108-byte header holding its masks", MaskedBitmap(108), true);
    bitmap("124-byte header holding its masks", MaskedBitmap(124), true);

    // A mask of all 32 bits is refused; masks that overlap are drawn.
    Bitmap overlapping = MaskedBitmap(108);
    overlapping.masks[0] = 0x00FFFF00;
    overlapping.masks[1] = 0x0000FFFF;
    bitmap("overlapping masks, none of all 32 bits", overlapping, true);
    Bitmap wholeRed = MaskedBitmap(108);
    wholeRed.masks[0] = 0xFFFFFFFF;
    bitmap("a red mask of all 32 bits", wholeRed, false);
    Bitmap wholeGreen = MaskedBitmap(40);
    wholeGreen.masks[1] = 0xFFFFFFFF;
    bitmap("a green mask of all 32 bits after a 40-byte header", wholeGreen, false);
    Bitmap wholeAlpha = MaskedBitmap(124);
    wholeAlpha.masks[3] = 0xFFFFFFFF;
    bitmap("an alpha mask of all 32 bits", wholeAlpha, false);
    Bitmap unusedAlpha;
    unusedAlpha.info = 108;
    unusedAlpha.masks[3] = 0xFFFFFFFF;
    bitmap("an alpha mask of all 32 bits, unused without masks", unusedAlpha, true);

    // Palettes, and pixels declared where the decoder does not read them.
    Bitmap manyColours;
    manyColours.bits = 8;
    manyColours.declaredColours = 300;
    bitmap("8 bits, a palette of 300 colours declared", manyColours, false);
    Bitmap declared200;
    declared200.bits = 1;
    declared200.declaredColours = 200;
    bitmap("1 bit, 200 colours declared and stored", declared200, true);
    Bitmap stored2 = declared200;
    stored2.stored = 2;
    bitmap("1 bit, 200 colours declared and 2 stored", stored2, false);
    Bitmap inPalette;
    inPalette.bits = 8;
    inPalette.offset = 54 + 512;
    bitmap("pixels declared inside the palette, read after it", inPalette, true);
    Bitmap inPaletteShort = inPalette;
    inPaletteShort.chop = 1;
    bitmap("pixels declared inside the palette, the file a byte short", inPaletteShort, false);
    Bitmap pastTheEnd;
    pastTheEnd.offset = 100000;
    bitmap("pixels declared past the file's end", pastTheEnd, false);

    // The decoder counts at least 4 bytes a pixel against its limit.
    Bitmap atLimit;
    atLimit.bits = 24;
    atLimit.width = 512;
    atLimit.height = 512;
    bitmap("24 bits, 512 x 512: 1 MiB at a limit of 1 MiB", atLimit, true, 1);
    Bitmap pastLimit;
    pastLimit.bits = 1;
    pastLimit.width = 512;
    pastLimit.height = 513;
    bitmap("1 bit, 512 x 513: a row past a limit of 1 MiB", pastLimit, false, 1);

    const auto sized = [](uint32_t width, uint32_t height, uint8_t depth, uint8_t colourType) {
        Png p;
        p.width = width;
        p.height = height;
        p.depth = depth;
        p.colourType = colourType;
        return p;
    };
    png("whole", Png{}, true);
    png("zero width", sized(0, 6, 8, 6), false);
    png("colour type 0x25", sized(8, 6, 8, 0x25), false);
    Png badCrc;
    badCrc.goodCrc = false;
    png("header checksum wrong", badCrc, false);
    png("bit depth 3", sized(8, 6, 3, 0), false);
    png("wider than the PNG library takes", sized(1000001, 1, 8, 0), false);
    png("16384 x 16384 grey, over the limit", sized(16384, 16384, 8, 0), false);
    png("9000 x 9000 RGBA, over the limit", sized(9000, 9000, 8, 6), false);
    png("RGBA, 512 x 512: at a limit of 1 MiB", sized(512, 512, 8, 6), true, 1);
    png("RGBA, 512 x 513: past a limit of 1 MiB", sized(512, 513, 8, 6), false, 1);
    png("8-bit grey, 512 x 512: counted as 4 bytes a pixel", sized(512, 512, 8, 0), true, 1);
    png("8-bit grey, 512 x 513: counted as 4 bytes a pixel", sized(512, 513, 8, 0), false, 1);
    Png transparentAt = sized(512, 256, 16, 0);
    transparentAt.transparent = QByteArray(2, '\0');
    png("16-bit grey and a transparent grey, 512 x 256: 8 bytes a pixel", transparentAt, true, 1);
    Png transparentPast = transparentAt;
    transparentPast.height = 257;
    png("16-bit grey and a transparent grey, 512 x 257: 8 bytes a pixel", transparentPast, false, 1);
    png("16-bit grey, 512 x 512: 4 bytes a pixel", sized(512, 512, 16, 0), true, 1);
    return rows;
}

TEST(PictureHeaders, TheLookAtTheStartAndTheDecoderAgree) {
    for (const Header& row : Headers()) {
        SCOPED_TRACE(row.rule);
        const AllocationLimit limit(row.limitMegabytes);
        const bool bitmap = row.bytes.startsWith("BM");
        QTemporaryDir folder;
        {
            QFile file(folder.filePath(bitmap ? "d00.bmp" : "d00.png"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(row.bytes), row.bytes.size());
        }
        const Decoded decoder = Decode(row.bytes, bitmap ? "bmp" : "png");
        EXPECT_EQ(!decoder.picture.isNull() && !decoder.overran, row.drawn)
            << "Qt's decoder " << (decoder.picture.isNull() ? "made no picture" : "made one")
            << (decoder.overran ? ", looking past the file's end" : "");

        const Gui::PictureRead checked = Gui::CheckPicture(folder.path(), "d00");
        const Gui::PictureRead read = Gui::ReadPicture(folder.path(), "d00");
        EXPECT_EQ(checked.problem.isEmpty(), row.drawn) << checked.problem.toStdString();
        EXPECT_EQ(read.picture.isNull(), !row.drawn) << read.problem.toStdString();
        EXPECT_EQ(read.problem.toStdString(), checked.problem.toStdString()) << "told the same at the start";
        if (row.drawn && !read.picture.isNull()) {
            EXPECT_EQ(read.picture, decoder.picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
    }
}

// Whatever passes the look, the decoder's picture is refused when it looked
// for bytes beyond the file's end: it fills those pixels from memory.
TEST(PictureHeaders, NoPixelIsDrawnFromBeyondTheFile) {
    Bitmap noMasks = MaskedBitmap(64);
    noMasks.masksAfter = false;
    Bitmap pastTheEnd;
    pastTheEnd.offset = 100000;
    Bitmap cut;
    cut.chop = 5;
    const QByteArray png = Png{}.Bytes();
    const struct {
        const char* rule;
        QByteArray bytes;
        bool bitmap;
        const char* problem; // empty: drawn
    } rows[] = {
        {"masks read where the pixels begin", noMasks.Bytes(), true,
         "the file ends before the last of its pixels"},
        {"pixels declared past the end", pastTheEnd.Bytes(), true,
         "the file ends before the last of its pixels"},
        {"pixel rows cut short", cut.Bytes(), true, "the file ends before the last of its pixels"},
        {"a PNG cut inside its pixels", png.left(png.size() - 20) + png.right(12), false,
         "the file is damaged or not a picture"},
        {"a whole bitmap", Bitmap{}.Bytes(), true, ""},
        {"a whole PNG", png, false, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rule);
        QString problem;
        const QImage picture = Gui::DecodePicture(row.bytes, row.bitmap, problem);
        EXPECT_EQ(problem.toStdString(), row.problem);
        EXPECT_EQ(picture.isNull(), !problem.isEmpty());
    }
}

} // namespace
