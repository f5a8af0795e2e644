// The pictures' file form: what the generator writes reads back, in place,
// exactly as an ordinary bitmap decoder reads it; any other file is decoded
// or missing, never read in place.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>

#include "panel/bitmap_file.h"
#include "panel/pictures.h"

namespace {

// Opaque, half-transparent and clear pixels, so both the colours and the
// alpha channel are checked.
QImage Sample(bool alpha) {
    QImage image(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgba(30 * x, 40 * y, 200 - 20 * x, alpha ? 255 - 60 * ((x + y) % 5) : 255));
    return alpha ? image : image.convertToFormat(QImage::Format_RGB32);
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QImage Premultiplied(const QImage& image) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

TEST(BitmapFile, PictureWrittenReadsBackInPlaceAsADecoderReadsIt) {
    for (const bool alpha : {true, false}) {
        SCOPED_TRACE(alpha ? "with alpha" : "opaque");
        QTemporaryDir folder;
        const QImage original = Sample(alpha);
        Write(folder.filePath("KxCxN.bmp"), BitmapFile::Encode(original));

        Gui::PictureCache pictures(folder.path());
        const QImage* inPlace = pictures.Get("KxCxN");
        ASSERT_NE(inPlace, nullptr);
        // The decoded path would have made it premultiplied.
        EXPECT_EQ(inPlace->format(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        EXPECT_EQ(Premultiplied(*inPlace), Premultiplied(original));
        const QImage decoded(folder.filePath("KxCxN.bmp"));
        ASSERT_FALSE(decoded.isNull()) << "an ordinary bitmap to any other reader";
        EXPECT_EQ(Premultiplied(decoded), Premultiplied(original));
    }
}

TEST(BitmapFile, PictureOutlivesTheCacheAndItsFile) {
    QTemporaryDir folder;
    Write(folder.filePath("DspFrm.bmp"), BitmapFile::Encode(Sample(true)));
    QImage kept;
    {
        Gui::PictureCache pictures(folder.path());
        kept = *pictures.Get("DspFrm");
        pictures.Release("DspFrm");
        EXPECT_EQ(pictures.Get("DspFrm")->size(), QSize(7, 5)) << "read again once let go";
        EXPECT_EQ(pictures.Reads("DspFrm"), 2);
    }
    ASSERT_TRUE(QFile::remove(folder.filePath("DspFrm.bmp")));
    EXPECT_EQ(Premultiplied(kept), Premultiplied(Sample(true)));
}

// Each row changes one thing about a good file; none may be read in place.
struct Damage {
    const char* rule;
    std::function<void(QByteArray&)> apply;
};

void Set32(QByteArray& bytes, int at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

TEST(BitmapFile, AnythingElseIsNotReadInPlace) {
    const QByteArray good = BitmapFile::Encode(Sample(true));
    ASSERT_TRUE(BitmapFile::Parse(good, good.size()).has_value());
    const Damage damages[] = {
        {"not a bitmap", [](QByteArray& b) { b[0] = 'P'; }},
        {"pixels elsewhere", [](QByteArray& b) { Set32(b, 10, 122); }},
        {"older header", [](QByteArray& b) { Set32(b, 14, 40); }},
        {"rows bottom up", [](QByteArray& b) { Set32(b, 22, 5); }},
        {"no width", [](QByteArray& b) { Set32(b, 18, 0); }},
        {"too wide", [](QByteArray& b) { Set32(b, 18, BitmapFile::kMaxSide + 1); }},
        {"24 bits", [](QByteArray& b) { b[28] = 24; }},
        {"compressed", [](QByteArray& b) { Set32(b, 30, 0); }},
        {"other colour order", [](QByteArray& b) { Set32(b, 54, 0x000000FF); }},
        {"partial alpha mask", [](QByteArray& b) { Set32(b, 66, 0x0F000000); }},
        {"pixels cut short", [](QByteArray& b) { b.chop(1); }},
        {"header cut short", [](QByteArray& b) { b.truncate(100); }},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.rule);
        QByteArray bytes = good;
        damage.apply(bytes);
        EXPECT_FALSE(BitmapFile::Parse(bytes, bytes.size()).has_value());

        // The cache then decodes the file, or finds no picture in it.
        QTemporaryDir folder;
        Write(folder.filePath("d07.bmp"), bytes);
        Gui::PictureCache pictures(folder.path());
        const QImage* picture = pictures.Get("d07");
        if (picture != nullptr) {
            EXPECT_EQ(picture->format(), QImage::Format_ARGB32_Premultiplied);
        }
    }
}

TEST(BitmapFile, BitmapOfAnotherWriterIsDecoded) {
    QTemporaryDir folder;
    const QImage original = Sample(false);
    ASSERT_TRUE(original.save(folder.filePath("cE.bmp"), "BMP"));
    Gui::PictureCache pictures(folder.path());
    const QImage* picture = pictures.Get("cE");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(*picture, Premultiplied(original));
}

} // namespace
