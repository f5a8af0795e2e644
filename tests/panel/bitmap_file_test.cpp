// The pictures' file form: what the generator writes reads back exactly as
// an ordinary bitmap decoder reads it; any other file is decoded or missing;
// a file cut short or damaged gives no picture at all, never a part of one.
#include <gtest/gtest.h>

#include <QBuffer>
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

TEST(BitmapFile, PictureWrittenReadsBackAsADecoderReadsIt) {
    for (const bool alpha : {true, false}) {
        SCOPED_TRACE(alpha ? "with alpha" : "opaque");
        QTemporaryDir folder;
        const QImage original = Sample(alpha);
        Write(folder.filePath("KxCxN.bmp"), BitmapFile::Encode(original));

        Gui::PictureCache pictures(folder.path());
        const QImage* read = pictures.Get("KxCxN");
        ASSERT_NE(read, nullptr);
        // The decoded path would have made it premultiplied.
        EXPECT_EQ(read->format(), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        EXPECT_EQ(Premultiplied(*read), Premultiplied(original));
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

// Each row changes one thing about a good file; none is in the form the
// application draws from without decoding. Those that keep every pixel the
// header declares may still decode as a picture; those cut short never give
// one.
struct Damage {
    const char* rule;
    std::function<void(QByteArray&)> apply;
    bool cut;
};

void Set32(QByteArray& bytes, int at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

TEST(BitmapFile, AnythingElseIsDecodedOrNothingNeverInPart) {
    const QByteArray good = BitmapFile::Encode(Sample(true));
    ASSERT_TRUE(BitmapFile::Parse(good, good.size()).has_value());
    const Damage damages[] = {
        {"not a bitmap", [](QByteArray& b) { b[0] = 'P'; }, true},
        {"pixels elsewhere", [](QByteArray& b) { Set32(b, 10, 122); }, false},
        {"older header", [](QByteArray& b) { Set32(b, 14, 40); }, false},
        {"rows bottom up", [](QByteArray& b) { Set32(b, 22, 5); }, false},
        {"no width", [](QByteArray& b) { Set32(b, 18, 0); }, true},
        {"too wide", [](QByteArray& b) { Set32(b, 18, BitmapFile::kMaxSide + 1); }, true},
        {"24 bits", [](QByteArray& b) { b[28] = 24; }, false},
        {"compressed", [](QByteArray& b) { Set32(b, 30, 0); }, false},
        {"other colour order", [](QByteArray& b) { Set32(b, 54, 0x000000FF); }, false},
        {"partial alpha mask", [](QByteArray& b) { Set32(b, 66, 0x0F000000); }, false},
        {"pixels cut short", [](QByteArray& b) { b.chop(1); }, true},
        {"header cut short", [](QByteArray& b) { b.truncate(100); }, true},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.rule);
        QByteArray bytes = good;
        damage.apply(bytes);
        EXPECT_FALSE(BitmapFile::Parse(bytes, bytes.size()).has_value());

        QTemporaryDir folder;
        Write(folder.filePath("d07.bmp"), bytes);
        Gui::PictureCache pictures(folder.path());
        const QImage* picture = pictures.Get("d07");
        if (damage.cut) {
            EXPECT_EQ(picture, nullptr);
        } else if (picture != nullptr) {
            EXPECT_EQ(picture->format(), QImage::Format_ARGB32_Premultiplied);
        }
    }
}

QByteArray Saved(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// What a copy cut or damaged in the middle of being replaced looks like:
// each gives no picture (the panel draws its placeholder) and says what is
// wrong with the file. The good sample is 7 x 5: 128 + 140 bytes.
struct Short {
    const char* rule;
    const char* file;
    QByteArray bytes;
    QString problem; // empty: any reason
};

TEST(PictureRead, AShortOrDamagedFileGivesNoPictureAndSaysWhy) {
    const QByteArray good = BitmapFile::Encode(Sample(true));
    ASSERT_EQ(good.size(), 268);
    QByteArray wider = good;
    Set32(wider, 18, 70); // 70 x 5 declared: 128 + 1400 bytes
    const QByteArray other = Saved(Sample(false), "BMP");
    ASSERT_EQ(other.size(), 54 + 5 * 24) << "24-bit rows of 21 bytes padded to 24";
    const QByteArray png = Saved(Sample(true), "PNG");
    const Short rows[] = {
        {"no bytes at all", "d07.bmp", QByteArray(), "the file is empty"},
        {"the header only", "d07.bmp", good.left(128), "the file ends after 128 of its 268 bytes"},
        {"half the pixels", "d07.bmp", good.left(128 + 70), "the file ends after 198 of its 268 bytes"},
        {"dimensions larger than the file", "d07.bmp", wider, "the file ends after 268 of its 1528 bytes"},
        {"another writer's bitmap, cut", "d07.bmp", other.left(120),
         "the file ends after 120 of its 174 bytes"},
        {"a PNG without its end", "d07.png", png.chopped(12), ""},
        {"a PNG damaged inside", "d07.png", png.left(40) + QByteArray(png.size() - 52, 'x') + png.right(12),
         ""},
    };
    for (const Short& row : rows) {
        SCOPED_TRACE(row.rule);
        QTemporaryDir folder;
        Write(folder.filePath(QString::fromLatin1(row.file)), row.bytes);
        const Gui::PictureRead read = Gui::ReadPicture(folder.path(), "d07");
        EXPECT_TRUE(read.picture.isNull());
        EXPECT_FALSE(read.problem.isEmpty());
        if (!row.problem.isEmpty()) {
            EXPECT_EQ(read.problem, row.problem);
        }
        Gui::PictureCache pictures(folder.path());
        EXPECT_EQ(pictures.Get("d07"), nullptr);
        EXPECT_EQ(pictures.Get("d07"), nullptr) << "and again, while the file stays as it is";
        EXPECT_LE(pictures.Reads("d07"), 1) << "an unchanged file is not read again";
    }
}

// A picture is read whole: once read, the file may be cut or removed.
TEST(PictureRead, WhatWasReadOutlivesItsFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath("KxCxG.bmp");
    Write(path, BitmapFile::Encode(Sample(false)));
    Gui::PictureCache pictures(folder.path());
    const QImage* picture = pictures.Get("KxCxG");
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(QFile::resize(path, 200));
    EXPECT_EQ(Premultiplied(*picture), Premultiplied(Sample(false)));
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(Premultiplied(*pictures.Get("KxCxG")), Premultiplied(Sample(false)));

    // Mended while running: read again at the next call once it changed.
    Write(folder.filePath("d07.bmp"), BitmapFile::Encode(Sample(true)).left(200));
    EXPECT_EQ(pictures.Get("d07"), nullptr);
    Write(folder.filePath("d07.bmp"), BitmapFile::Encode(Sample(true)));
    ASSERT_NE(pictures.Get("d07"), nullptr);
    EXPECT_EQ(pictures.Get("d07")->size(), QSize(7, 5));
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
