// The pictures' file form: what the generator writes reads back exactly as
// an ordinary bitmap decoder reads it; any other file is decoded or missing;
// a file cut short or damaged gives no picture at all, never a part of one.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <thread>

#include "pictures/bitmap_file.h"
#include "pictures/pictures.h"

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

// The bitmap with its pixels declared to begin at byte `offset`.
QByteArray At(QByteArray bitmap, uint32_t offset) {
    Set32(bitmap, 10, offset);
    return bitmap;
}

// The bitmap with its palette declared to hold `colours` colours.
QByteArray ClaimedColours(QByteArray bitmap, uint32_t colours) {
    Set32(bitmap, 46, colours);
    return bitmap;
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

// What a copy cut or damaged in the middle of being replaced looks like,
// and what else may stand under a picture's name: each gives no picture
// (the panel draws its placeholder) and says what is wrong with the file,
// most already when the files are looked at before the first drawing. The
// good sample is 7 x 5: 128 + 140 bytes.
struct Short {
    const char* rule;
    const char* file;
    QByteArray bytes;
    QString problem; // empty: any reason
    bool toldAtStart = true;
    // Makes the file instead of writing bytes to it.
    std::function<bool(const char* path)> make = nullptr;
};

// Runs `body` on a thread of its own, so that a read that waits for good
// fails the test instead of hanging it; a pipe's reader left waiting is let
// go by opening its other end. False when it did not end within 10 s.
bool EndsInTime(const std::function<void()>& body, const QString& path) {
    std::promise<void> ended;
    std::future<void> end = ended.get_future();
    std::thread reader([&] {
        body();
        ended.set_value();
    });
    bool inTime = end.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    while (!inTime && end.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
    }
    reader.join();
    return inTime;
}

// A PNG whose compressed pixels, and only they, are overwritten.
QByteArray AmongPixels(QByteArray png) {
    const qsizetype data = png.indexOf("IDAT") + 4;
    const qsizetype end = png.size() - 12 - 4; // before the pixels' checksum and the end chunk
    for (qsizetype i = data + 2; i < end; ++i)
        png[i] = 'x';
    return png;
}

// The sample as another writer stores it with 8 bits a pixel and a palette.
QByteArray EightBits() {
    return Saved(Sample(false).convertToFormat(QImage::Format_Indexed8), "BMP");
}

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
        // What the decoder reads before the pixels is looked at at the start;
        // damage among the pixels shows only when they are decoded.
        {"a PNG damaged inside", "d07.png", png.left(40) + QByteArray(png.size() - 52, 'x') + png.right(12),
         ""},
        {"a PNG damaged among its pixels", "d07.png", AmongPixels(png), "", false},
        // The decoder reads the pixels from the declared offset, or from
        // the end of the headers where that lies further on.
        {"24 bits, pixels declared at 0, cut by one row", "d07.bmp", At(other, 0).chopped(24),
         "the file ends after 150 of its 174 bytes"},
        {"24 bits, pixels declared at 14, cut by one row", "d07.bmp", At(other, 14).chopped(24),
         "the file ends after 150 of its 174 bytes"},
        {"8 bits, a palette of 0xFFFFFFFF colours", "d07.bmp", ClaimedColours(EightBits(), 0xFFFFFFFF), ""},
        {"a cut bitmap named as a PNG, ending as one", "d07.png", other.left(100) + png.right(12), ""},
        {"a pipe",
         "d07.bmp",
         {},
         "it is not a regular file",
         true,
         [](const char* path) { return ::mkfifo(path, 0600) == 0; }},
        {"a folder",
         "d07.bmp",
         {},
         "it is a folder",
         true,
         [](const char* path) { return ::mkdir(path, 0700) == 0; }},
        {"a link to a device that never ends",
         "d07.bmp",
         {},
         "it is not a regular file",
         true,
         [](const char* path) { return ::symlink("/dev/zero", path) == 0; }},
    };
    for (const Short& row : rows) {
        SCOPED_TRACE(row.rule);
        QTemporaryDir folder;
        const QString path = folder.filePath(QString::fromLatin1(row.file));
        if (row.make) {
            ASSERT_TRUE(row.make(QFile::encodeName(path).constData()));
        } else {
            Write(path, row.bytes);
        }
        Gui::PictureRead checked;
        Gui::PictureRead read;
        Gui::PictureRead bands;
        const QImage* kept = nullptr;
        const QImage* keptAgain = nullptr;
        Gui::PictureCache pictures(folder.path());
        const bool inTime = EndsInTime(
            [&] {
                checked = Gui::CheckPicture(folder.path(), "d07");
                read = Gui::ReadPicture(folder.path(), "d07");
                const Gui::ColumnBand band{0, 7};
                bands = Gui::ReadPictureBands(folder.path(), "d07", QSize(7, 5), {&band, 1});
                kept = pictures.Get("d07");
                keptAgain = pictures.Get("d07");
            },
            path);
        ASSERT_TRUE(inTime) << "a read waited for the file";
        EXPECT_TRUE(read.picture.isNull());
        EXPECT_FALSE(read.problem.isEmpty());
        if (!row.problem.isEmpty()) {
            EXPECT_EQ(read.problem.toStdString(), row.problem.toStdString());
        }
        EXPECT_EQ(checked.problem.isEmpty(), !row.toldAtStart) << checked.problem.toStdString();
        EXPECT_TRUE(bands.picture.isNull());
        EXPECT_EQ(kept, nullptr);
        EXPECT_EQ(keptAgain, nullptr) << "and again, while the file stays as it is";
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

// Whole bitmaps of other writers pass the look at the start and are drawn
// as a decoder reads them: the checks that refuse damaged ones refuse no
// good one.
TEST(PictureRead, WholeBitmapsOfOtherWritersAreDrawn) {
    const QImage sample = Sample(true);
    const struct {
        const char* rule;
        QByteArray bytes;
    } rows[] = {
        {"1 bit", Saved(sample.convertToFormat(QImage::Format_Mono), "BMP")},
        {"8 bits", EightBits()},
        {"24 bits", Saved(Sample(false), "BMP")},
        {"24 bits, pixels declared at 0", At(Saved(Sample(false), "BMP"), 0)},
        {"32 bits", Saved(sample, "BMP")},
        {"a PNG", Saved(sample, "PNG")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rule);
        QTemporaryDir folder;
        const char* file = row.bytes.startsWith("BM") ? "KxCxG.bmp" : "KxCxG.png";
        Write(folder.filePath(QString::fromLatin1(file)), row.bytes);
        EXPECT_EQ(Gui::CheckPicture(folder.path(), "KxCxG").problem.toStdString(), "");
        const Gui::PictureRead read = Gui::ReadPicture(folder.path(), "KxCxG");
        EXPECT_EQ(read.problem.toStdString(), "");
        EXPECT_EQ(read.picture, Premultiplied(QImage::fromData(row.bytes)));
    }
}

} // namespace
