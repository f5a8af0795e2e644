// The rules that keep a text readable on any desktop: contrast (WCAG 2) and
// a font brought down to its box at any size and dots per inch.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>

#include <cmath>

#include "support/rule_name.h"
#include "toolkit/readable_text.h"

namespace {

using ReadableText::Contrast;
using ReadableText::FitFont;
using ReadableText::InkOn;

// ---- Contrast ----

struct ContrastRow {
    const char* rule;
    QColor a, b;
    double ratio; // published or worked out by hand from the WCAG formula
};

const ContrastRow kContrasts[] = {
    {"black on white is the most there is", Qt::black, Qt::white, 21.0},
    {"a colour on itself has none", QColor(53, 53, 53), QColor(53, 53, 53), 1.0},
    {"grey 777777 on white falls just short of body text", QColor(0x77, 0x77, 0x77), Qt::white, 4.48},
    {"grey 767676 on white just reaches it", QColor(0x76, 0x76, 0x76), Qt::white, 4.54},
    {"pure blue on white", QColor(0, 0, 255), Qt::white, 8.59},
    {"black on the dark theme's window", Qt::black, QColor(0x35, 0x35, 0x35), 1.71},
    {"either way round", Qt::white, QColor(0, 0, 255), 8.59},
};

class ContrastTable : public testing::TestWithParam<ContrastRow> {};

TEST_P(ContrastTable, IsTheWcagRatio) {
    const ContrastRow& row = GetParam();
    EXPECT_NEAR(Contrast(row.a, row.b), row.ratio, 0.005);
}

INSTANTIATE_TEST_SUITE_P(ReadableText, ContrastTable, testing::ValuesIn(kContrasts), NamedByRule{});

// ---- A colour that reads on a ground ----

struct InkRow {
    const char* rule;
    QColor ink, ground;
    double ratio;
    bool kept;   // the ink reads as it is
    bool darker; // otherwise: mixed toward black (else toward white)
};

const InkRow kInks[] = {
    {"black on white is kept", Qt::black, Qt::white, 4.5, true, false},
    {"a light blue link on a light window darkens", QColor(0, 127, 255), QColor(239, 239, 239), 4.5, false,
     true},
    {"the same link on a dark window lightens", QColor(0, 127, 255), QColor(53, 53, 53), 4.5, false, false},
    {"the same link on black reads as it is", QColor(0, 127, 255), Qt::black, 4.5, true, false},
    {"a cyan frame on a pale yellow field darkens to a mark's contrast", QColor(26, 235, 255),
     QColor(255, 255, 169), 3.0, false, true},
    {"a mid grey on mid grey goes the shorter way", QColor(128, 128, 128), QColor(120, 120, 120), 4.5, false,
     true},
};

class InkTable : public testing::TestWithParam<InkRow> {};

// The share of the way from `ink` to `end` that `colour` lies, or -1 when it
// does not lie on that way.
double ShareToward(const QColor& ink, const QColor& end, const QColor& colour) {
    double share = -1;
    for (const auto channel : {&QColor::red, &QColor::green, &QColor::blue}) {
        const int from = (ink.*channel)();
        const int to = (end.*channel)();
        if (from == to) {
            if ((colour.*channel)() != from) {
                return -1;
            }
            continue;
        }
        const double s = static_cast<double>((colour.*channel)() - from) / (to - from);
        if (share >= 0 && std::abs(s - share) > 0.02) {
            return -1;
        }
        share = s;
    }
    return share;
}

TEST_P(InkTable, ReadsAndStaysNearestTheInk) {
    const InkRow& row = GetParam();
    const QColor got = InkOn(row.ink, row.ground, row.ratio);
    EXPECT_GE(Contrast(got, row.ground), row.ratio);
    if (row.kept) {
        EXPECT_EQ(got, row.ink);
        return;
    }
    const QColor end = row.darker ? QColor(Qt::black) : QColor(Qt::white);
    const double share = ShareToward(row.ink, end, got);
    ASSERT_GT(share, 0.0) << "keeps the ink's hue on its way to " << (row.darker ? "black" : "white");
    // A little less of the way does not read: the colour is the nearest.
    const auto back = [&](int channel, int to) {
        return static_cast<int>(std::lround(channel + (to - channel) * (share - 0.02)));
    };
    const int to = row.darker ? 0 : 255;
    const QColor nearer(back(row.ink.red(), to), back(row.ink.green(), to), back(row.ink.blue(), to));
    EXPECT_LT(Contrast(nearer, row.ground), row.ratio);
}

INSTANTIATE_TEST_SUITE_P(ReadableText, InkTable, testing::ValuesIn(kInks), NamedByRule{});

// ---- A font for its box ----

QImage Surface(QSize size, int dpi) {
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(static_cast<int>(std::lround(dpi / 0.0254)));
    image.setDotsPerMeterY(static_cast<int>(std::lround(dpi / 0.0254)));
    image.fill(Qt::white);
    return image;
}

// Where the glyphs of `text` land when drawn left-aligned and vertically
// centred in a box of `size`, as a label draws it.
QRect InkIn(const QFont& font, const QString& text, QSize size, int dpi) {
    QImage image = Surface(size, dpi);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignLeft | Qt::AlignVCenter, text);
    }
    QRect ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != QColor(Qt::white).rgb()) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

// Whole: the glyphs take as much room in the box as they take with room to
// spare (the spare height even, so centring lands on the same pixels).
bool ShowsWhole(const QFont& font, const QString& text, QSize box, int dpi) {
    const QRect inBox = InkIn(font, text, box, dpi);
    const QRect free = InkIn(font, text, box + QSize(1000, 200), dpi);
    return !inBox.isEmpty() && inBox.size() == free.size();
}

struct FitRow {
    const char* rule;
    double points; // 0: a pixel-sized font of `pixels`
    int pixels;
    int dpi;
    const char* text;
    QSize box;
    bool kept; // the font fits as it is
};

const FitRow kFits[] = {
    {"a settings label at the design font is left as it is", 9, 0, 96, "Number of Decimals", {150, 20}, true},
    {"the same label in a 16 pt font comes down to its box",
     16,
     0,
     96,
     "Number of Decimals",
     {150, 20},
     false},
    {"the same label at 120 dots per inch", 9, 0, 120, "Number of Decimals", {150, 20}, false},
    {"a pop-up's longest item at 144 dots per inch", 9, 0, 144, "Calculator OFF", {114, 14}, false},
    {"a 12 pt button caption at 96 dots per inch fits its 20 pixels", 12, 0, 96, "Clear Key", {92, 20}, true},
    {"the same caption at 144 dots per inch is too tall and comes down",
     12,
     0,
     144,
     "Clear Key",
     {92, 20},
     false},
    {"a short caption too tall for its box comes down by its height",
     12,
     0,
     144,
     "Display",
     {120, 20},
     false},
    {"a pixel-sized title that fits stays", 0, 16, 144, "Select the data to Save", {200, 30}, true},
    {"a pixel-sized caption too wide stays pixel-sized", 0, 30, 96, "Financial Registers", {150, 20}, false},
};

class FitTable : public testing::TestWithParam<FitRow> {};

QFont FontOf(const FitRow& row) {
    QFont font(QStringLiteral("DejaVu Sans"));
    if (row.points > 0) {
        font.setPointSizeF(row.points);
    } else {
        font.setPixelSize(row.pixels);
    }
    return font;
}

TEST_P(FitTable, ShowsWholeAtTheLargestSizeThatDoes) {
    const FitRow& row = GetParam();
    const QString text = QString::fromUtf8(row.text);
    const QFont font = FontOf(row);
    const QImage device = Surface({1, 1}, row.dpi);
    const QFont fitted = FitFont(font, {text}, QSizeF(row.box), &device);

    EXPECT_TRUE(ShowsWhole(fitted, text, row.box, row.dpi));
    EXPECT_EQ(fitted.family(), font.family());
    EXPECT_EQ(fitted.pixelSize() > 0, row.points == 0) << "keeps its unit";
    if (row.kept) {
        EXPECT_EQ(fitted, font);
        return;
    }
    EXPECT_FALSE(ShowsWhole(font, text, row.box, row.dpi)) << "the row's font must need fitting";
    // Not brought further down than it must: a size larger by a step no
    // longer shows whole.
    QFont larger = fitted;
    if (row.points > 0) {
        larger.setPointSizeF(fitted.pointSizeF() * 1.08);
    } else {
        larger.setPixelSize(fitted.pixelSize() + 2);
    }
    EXPECT_FALSE(ShowsWhole(larger, text, row.box, row.dpi))
        << fitted.pointSizeF() << " " << fitted.pixelSize();
}

INSTANTIATE_TEST_SUITE_P(ReadableText, FitTable, testing::ValuesIn(kFits), NamedByRule{});

TEST(ReadableTextFit, NoRoomOrNoTextLeavesTheFont) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(16);
    EXPECT_EQ(FitFont(font, {QStringLiteral("Text")}, QSizeF(0, 20)), font);
    EXPECT_EQ(FitFont(font, {}, QSizeF(10, 10)), font);
}

} // namespace
