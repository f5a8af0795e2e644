// The pictures and sounds the build generates, read back as the application
// reads them: by name from the resource folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "pictures/bitmap_file.h"
#include "pictures/design_table.h"
#include "toolkit/resources.h"

namespace {

QImage Picture(const char* name) {
    return QImage(QDir(Resources::Folder()).filePath(QString::fromLatin1(name) + QStringLiteral(".bmp")));
}

struct PictureSize {
    const char* name;
    int width;
    int height;
};

// Cell glyphs are read in their top-left 80 x 120, the point and comma in
// 20 x 36, the frame in five bands of 2400 x 440, the keyboards whole at
// one pixel per design unit, the tape buttons as three 20 x 60 slices.
constexpr PictureSize kPictures[] = {
    {"d00", 80, 120},     {"d01", 80, 120},     {"d02", 80, 120},      {"d03", 80, 120},
    {"d04", 80, 120},     {"d05", 80, 120},     {"d06", 80, 120},      {"d07", 80, 120},
    {"d08", 80, 120},     {"d09", 80, 120},     {"dminus", 80, 120},   {"cE", 80, 120},
    {"ciu", 80, 120},     {"cnu", 80, 120},     {"cP", 80, 120},       {"cru", 80, 120},
    {"cuu", 80, 120},     {"cod", 80, 120},     {"crd", 80, 120},      {"cBlank", 80, 120},
    {"dpoint", 20, 36},   {"dcoma", 20, 36},    {"DspFrm", 2400, 440}, {"KxCxN", 2400, 960},
    {"KxCxF", 2400, 960}, {"KxCxG", 2400, 960}, {"KxDxN", 2400, 960},  {"KxDxG", 2400, 960},
    {"buBlack", 60, 60},  {"buGreen", 60, 60},
};

TEST(GeneratedResources, EveryPictureHasItsSize) {
    for (const PictureSize& expected : kPictures) {
        SCOPED_TRACE(expected.name);
        const QImage image = Picture(expected.name);
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), expected.width);
        EXPECT_EQ(image.height(), expected.height);
    }
}

// Every picture is in the form the application reads without decoding, the
// keyboards without an alpha channel (they are opaque), the rest with one.
TEST(GeneratedResources, EveryPictureIsInTheFormReadWithoutDecoding) {
    for (const PictureSize& expected : kPictures) {
        SCOPED_TRACE(expected.name);
        QFile file(
            QDir(Resources::Folder()).filePath(QString::fromLatin1(expected.name) + QStringLiteral(".bmp")));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto layout = BitmapFile::Parse(file.read(BitmapFile::kPixelOffset), file.size());
        ASSERT_TRUE(layout.has_value());
        EXPECT_EQ(layout->width, expected.width);
        EXPECT_EQ(layout->height, expected.height);
        const bool keyboard = std::string(expected.name).starts_with("Kx");
        EXPECT_EQ(layout->format, keyboard ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    }
}

// --- Display glyphs ---------------------------------------------------------

struct InkCount {
    int dark = 0;  // opaque and dark
    int other = 0; // neither transparent nor dark
};

InkCount CountInk(const QImage& glyph) {
    InkCount count;
    for (int y = 0; y < glyph.height(); ++y) {
        for (int x = 0; x < glyph.width(); ++x) {
            const QColor c = glyph.pixelColor(x, y);
            if (c.alpha() == 0)
                continue;
            if (c.alpha() > 200 && c.lightness() < 80)
                ++count.dark;
            else
                ++count.other;
        }
    }
    return count;
}

TEST(GeneratedResources, GlyphsAreDarkSegmentsOnATransparentGround) {
    EXPECT_EQ(CountInk(Picture("cBlank")).dark + CountInk(Picture("cBlank")).other, 0)
        << "cBlank must be empty";
    for (const PictureSize& entry : kPictures) {
        const std::string name = entry.name;
        if (name == "cBlank" || entry.width > 80 || name.starts_with("bu"))
            continue;
        SCOPED_TRACE(name);
        const QImage glyph = Picture(entry.name);
        const InkCount ink = CountInk(glyph);
        EXPECT_GT(ink.dark, entry.width == 20 ? 60 : 300);
        // Only the antialiased rims are neither ground nor segment.
        EXPECT_LT(ink.other, ink.dark / 2);
        EXPECT_EQ(glyph.pixelColor(0, 0).alpha(), 0);
        EXPECT_EQ(glyph.pixelColor(entry.width - 1, entry.height - 1).alpha(), 0);
    }
}

TEST(GeneratedResources, GlyphsCanBeToldApart) {
    const char* names[] = {"d00", "d01", "d02", "d03", "d04", "d05", "d06", "d07", "d08",    "d09",  "dminus",
                           "cE",  "ciu", "cnu", "cP",  "cru", "cuu", "cod", "crd", "dpoint", "dcoma"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        for (std::size_t j = i + 1; j < std::size(names); ++j)
            EXPECT_NE(Picture(names[i]), Picture(names[j])) << names[i] << " and " << names[j];
    }
}

// --- The frame --------------------------------------------------------------

bool ColumnsUniform(const QImage& image, int first, int last, int& badRow) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = first + 1; x <= last; ++x) {
            if (image.pixel(x, y) != image.pixel(first, y)) {
                badRow = y;
                return false;
            }
        }
    }
    return true;
}

TEST(GeneratedResources, FrameBandsThatAreStretchedAreUniformAcross) {
    const QImage frame = Picture("DspFrm").convertToFormat(QImage::Format_ARGB32);
    int badRow = -1;
    EXPECT_TRUE(ColumnsUniform(frame, 130, 149, badRow)) << "display window band, row " << badRow;
    EXPECT_TRUE(ColumnsUniform(frame, 1400, 1419, badRow)) << "filler band, row " << badRow;
}

// The frame as the panel composes it for n digits: five bands, the window
// stretched to 100n + 80 and the filler to 1630 - 100n.
QImage ComposeFrame(const QImage& frame, int n) {
    QImage composed(2400, 440, QImage::Format_ARGB32);
    composed.fill(Qt::transparent);
    QPainter p(&composed);
    const int window = 100 * n + 80;
    p.drawImage(QRect(0, 0, 130, 440), frame, QRect(0, 0, 130, 440));
    p.drawImage(QRect(130, 0, window, 440), frame, QRect(130, 0, 20, 440));
    p.drawImage(QRect(130 + window, 0, 130, 440), frame, QRect(1220, 0, 130, 440));
    p.drawImage(QRect(260 + window, 0, 1710 - window, 440), frame, QRect(1400, 0, 20, 440));
    p.drawImage(QRect(1970, 0, 430, 440), frame, QRect(1970, 0, 430, 440));
    return composed;
}

int CountAlpha(const QImage& image, const QRect& area, bool transparent) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += (qAlpha(image.pixel(x, y)) == 0) == transparent ? 0 : 1;
    }
    return count;
}

TEST(GeneratedResources, FrameShowsTheDisplayAndAnnunciatorsThroughItsWindow) {
    const QImage frame = Picture("DspFrm");
    ASSERT_FALSE(frame.isNull());
    for (int n = 10; n <= 16; ++n) {
        SCOPED_TRACE(n);
        const QImage composed = ComposeFrame(frame, n);
        // The display canvas spans 90 to 250 + 100n across, 120 to 280 down;
        // the annunciators stand at 250 to 1250 across, 295 to 345 down.
        EXPECT_EQ(CountAlpha(composed, QRect(90, 120, 160 + 100 * n, 160), true), 0) << "display covered";
        EXPECT_EQ(CountAlpha(composed, QRect(250, 295, 1000, 50), true), 0) << "annunciators covered";
        // The bezel around it is opaque: above and below the window, its ends,
        // and the name plate's part.
        EXPECT_EQ(CountAlpha(composed, QRect(0, 0, 2400, 60), false), 0);
        EXPECT_EQ(CountAlpha(composed, QRect(0, 400, 2400, 40), false), 0);
        EXPECT_EQ(CountAlpha(composed, QRect(0, 0, 30, 440), false), 0);
        EXPECT_EQ(CountAlpha(composed, QRect(1970, 0, 430, 440), false), 0);
    }
}

// --- The keyboards ----------------------------------------------------------

QRect KeyFace(int index) {
    const PanelDesign::Rect& r = PanelDesign::kKeys[static_cast<std::size_t>(index)].rect;
    return QRect(r.left, r.top - PanelDesign::kKeyboardTop, r.width, r.height);
}

// The key indexes whose faces differ between two keyboards.
std::vector<int> KeysThatDiffer(const QImage& a, const QImage& b) {
    std::vector<int> keys;
    for (int i = 0; i < static_cast<int>(PanelDesign::kKeys.size()); ++i) {
        if (a.copy(KeyFace(i)) != b.copy(KeyFace(i)))
            keys.push_back(i);
    }
    return keys;
}

constexpr int kClx = 29, kMinus = 24, kF = 33, kG = 34;

TEST(GeneratedResources, KeyboardsAreOpaqueWithAKeyCapAtEveryKeyRectangle) {
    for (const char* name : {"KxCxN", "KxCxF", "KxCxG", "KxDxN", "KxDxG"}) {
        SCOPED_TRACE(name);
        const QImage keyboard = Picture(name);
        ASSERT_FALSE(keyboard.isNull());
        EXPECT_FALSE(keyboard.hasAlphaChannel());
        for (int i = 0; i < static_cast<int>(PanelDesign::kKeys.size()); ++i) {
            const QRect face = KeyFace(i);
            const int y = face.center().y();
            // Midway between the columns lies the bare keyboard, like its left margin
            // on the same row; the key's face is something else.
            EXPECT_EQ(keyboard.pixel(face.left() - 25, y), keyboard.pixel(8, y)) << "gap left of key " << i;
            EXPECT_NE(keyboard.pixel(face.left() + 3, face.top() + face.height() / 3), keyboard.pixel(8, y))
                << "key " << i;
        }
    }
}

TEST(GeneratedResources, ShiftedAndDeleteDigitKeyboardsChangeTheFacesTheyShould) {
    const QImage normal = Picture("KxCxN");
    const QImage f = Picture("KxCxF");
    const QImage g = Picture("KxCxG");
    const QImage deleteNormal = Picture("KxDxN");
    const QImage deleteG = Picture("KxDxG");

    // The f keyboard lights the f key (and the f legends between the keys).
    EXPECT_EQ(KeysThatDiffer(normal, f), std::vector<int>{kF});
    EXPECT_NE(normal, f);
    // The g keyboard lights the g key and every key with a g function of its
    // own: all but ÷, −, ON, f and ENTER.
    EXPECT_EQ(KeysThatDiffer(normal, g).size(), 39u - 5u);
    for (int plain : {10, kMinus, 32, kF, 30})
        EXPECT_EQ(normal.copy(KeyFace(plain)), g.copy(KeyFace(plain))) << "key " << plain;
    EXPECT_NE(normal.copy(KeyFace(kG)), g.copy(KeyFace(kG)));
    // Delete-digit mode changes the CLX face only, in both its looks.
    EXPECT_EQ(KeysThatDiffer(normal, deleteNormal), std::vector<int>{kClx});
    EXPECT_EQ(KeysThatDiffer(g, deleteG), std::vector<int>{kClx});
}

TEST(GeneratedResources, FKeyboardLightsTheLegendOfEveryFFunction) {
    const QImage normal = Picture("KxCxN");
    const QImage f = Picture("KxCxF");
    ASSERT_FALSE(normal.isNull());
    ASSERT_FALSE(f.isNull());
    // The keys with a named f function (AMORT to IRR, RPN, PRICE to DB, ALG,
    // P/R, the four CLEAR parts, PREFIX and SCI on the point): the band just
    // above each key changes when the f legends light up.
    const int withF[] = {11, 12, 13, 14, 15, 16, 18, 19, 20, 21, 22, 23, 25, 26, 27, 28, 29, 30, 37};
    for (const int index : withF) {
        const QRect key = KeyFace(index);
        const QRect band(key.left(), key.top() - 60, key.width(), 50);
        EXPECT_NE(normal.copy(band), f.copy(band)) << "f legend above key " << index;
    }
}

TEST(GeneratedResources, ToolButtonMiddleStretchesEvenly) {
    for (const char* name : {"buBlack", "buGreen"}) {
        SCOPED_TRACE(name);
        const QImage button = Picture(name).convertToFormat(QImage::Format_ARGB32);
        int badRow = -1;
        EXPECT_TRUE(ColumnsUniform(button, 20, 39, badRow)) << "row " << badRow;
        EXPECT_EQ(qAlpha(button.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(button.pixel(30, 30)), 255);
    }
    EXPECT_NE(Picture("buBlack"), Picture("buGreen"));
}

// WCAG 2 relative luminance of an sRGB pixel.
double RelativeLuminance(QRgb pixel) {
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel)) + 0.0722 * linear(qBlue(pixel));
}

TEST(GeneratedResources, ToolButtonCaptionsReadOnEveryRowOfTheFace) {
    // The captions are #FAFAFA; the face inside the border (rows 5 to 55 of
    // the 60) is what lies behind them at any height a caption is drawn.
    const double caption = RelativeLuminance(qRgb(0xFA, 0xFA, 0xFA));
    for (const char* name : {"buBlack", "buGreen"}) {
        const QImage button = Picture(name).convertToFormat(QImage::Format_ARGB32);
        for (int y = 5; y <= 55; ++y) {
            const double ratio = (caption + 0.05) / (RelativeLuminance(button.pixel(30, y)) + 0.05);
            EXPECT_GE(ratio, 4.5) << name << " row " << y;
        }
    }
}

// --- Sounds -----------------------------------------------------------------

uint32_t Le(const QByteArray& bytes, int at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + i]);
    return value;
}

TEST(GeneratedResources, SoundsAreShortPcmWaves) {
    for (const char* name : {"Click.wav", "ClickUp.wav", "Error.wav", "Glass.wav", "RunStop.wav",
                             "StaplerDown.wav", "Swift.wav", "TypeReturn.wav"}) {
        SCOPED_TRACE(name);
        QFile file(QDir(Resources::Folder()).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_GE(bytes.size(), 44);
        EXPECT_EQ(bytes.left(4), "RIFF");
        EXPECT_EQ(Le(bytes, 4, 4), static_cast<uint32_t>(bytes.size() - 8));
        EXPECT_EQ(bytes.mid(8, 8), "WAVEfmt ");
        EXPECT_EQ(Le(bytes, 20, 2), 1u); // PCM
        const uint32_t channels = Le(bytes, 22, 2);
        const uint32_t rate = Le(bytes, 24, 4);
        EXPECT_TRUE(channels == 1 || channels == 2);
        EXPECT_GE(rate, 8000u);
        EXPECT_EQ(Le(bytes, 34, 2), 16u);
        EXPECT_EQ(Le(bytes, 28, 4), rate * channels * 2);
        EXPECT_EQ(bytes.mid(36, 4), "data");
        const uint32_t dataBytes = Le(bytes, 40, 4);
        EXPECT_EQ(dataBytes, static_cast<uint32_t>(bytes.size() - 44));

        const double seconds = static_cast<double>(dataBytes) / (rate * channels * 2);
        EXPECT_GT(seconds, 0.005);
        EXPECT_LT(seconds, 2.0);
        int peak = 0;
        for (int at = 44; at + 1 < bytes.size(); at += 2)
            peak = std::max(peak, std::abs(static_cast<int16_t>(Le(bytes, at, 2))));
        EXPECT_GT(peak, 32767 / 5) << "audible";
        EXPECT_LT(peak, 32767) << "not clipped";
    }
}

} // namespace
