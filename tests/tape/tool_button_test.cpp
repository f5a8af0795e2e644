/*
 * Tests the tool button in two layers. A table of cases checks how ToolButtonLayout splits a
 * button into a left cap, a middle and a right cap, and where it puts the caption. A fixture then
 * paints a real buToolMaster from coloured three-slice strips and reads single pixels to check the
 * slices, the held overlay and its rounded corners, the disabled state, the caption and the focus
 * ring. Mouse tests drive press, move and release through QTest and count the sounds the fixture
 * records in sys.sounds. A local WCAG contrast function judges FocusRingColour against the olive
 * surround and the face colours.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>

#include "support/engine_fixture.h"
#include "support/rule_name.h"
#include "tape/tool_button.h"

using Gui::buToolMaster;
using Gui::ToolButtonLayout;

namespace {

// One row of the layout table: the button size and caption width go in, and the expected
// rectangles and caption origin come out; rule names the case.
struct SliceCase {
    const char* rule;
    int width;
    int height;
    int captionWidth;
    QRect leftCap;
    QRect middle;
    QRect rightCap;
    QPoint baseline;
};

// gtest calls this to print a parameter, so a failure shows the rule text and not a raw byte dump.
void PrintTo(const SliceCase& c, std::ostream* os) {
    *os << c.rule;
}

class ToolButtonSlices : public testing::TestWithParam<SliceCase> {};

TEST_P(ToolButtonSlices, PiecesAndCaption) {
    const SliceCase& c = GetParam();
    const Gui::ToolButtonGeometry g = ToolButtonLayout(c.width, c.height, c.captionWidth);
    EXPECT_EQ(g.leftCap, c.leftCap) << c.rule;
    EXPECT_EQ(g.middle, c.middle) << c.rule;
    EXPECT_EQ(g.rightCap, c.rightCap) << c.rule;
    EXPECT_EQ(g.baseline, c.baseline) << c.rule;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToolButtonSlices,
    testing::Values(
        SliceCase{"tape button 50 x 30: caps at 0 and 40, baseline 18",
                  50,
                  30,
                  24,
                  {0, 0, 10, 30},
                  {10, 0, 30, 30},
                  {40, 0, 10, 30},
                  {13, 18}},
        SliceCase{"odd room: the half is truncated",
                  50,
                  30,
                  25,
                  {0, 0, 10, 30},
                  {10, 0, 30, 30},
                  {40, 0, 10, 30},
                  {12, 18}},
        SliceCase{"caption wider than the button: x truncated toward zero",
                  50,
                  30,
                  61,
                  {0, 0, 10, 30},
                  {10, 0, 30, 30},
                  {40, 0, 10, 30},
                  {-5, 18}},
        SliceCase{"taller button: picture stays 30 high, baseline at 0.6 H",
                  50,
                  45,
                  20,
                  {0, 0, 10, 30},
                  {10, 0, 30, 30},
                  {40, 0, 10, 30},
                  {15, 27}},
        SliceCase{
            "design size 100 x 30", 100, 30, 0, {0, 0, 10, 30}, {10, 0, 80, 30}, {90, 0, 10, 30}, {50, 18}}),
    NamedByRule{});

// A 60 x 60 strip whose three slices are red, green and blue.
QPixmap Strip(const QColor& left, const QColor& middle, const QColor& right) {
    // RGB32 has no alpha, so every pixel read back is opaque; each slice is 20 wide, so a sampled
    // colour shows which source slice was drawn there.
    QImage image(60, 60, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, 20, 60, left);
    p.fillRect(20, 0, 20, 60, middle);
    p.fillRect(40, 0, 20, 60, right);
    // The painter is ended before the image is converted, so every fill is finished first.
    p.end();
    return QPixmap::fromImage(image);
}

class ToolButtonTest : public EngineTest {
  protected:
    buToolMaster button;
    // The same olive as the surround in the focus ring test below.
    const QColor frame{130, 127, 83};

    // The button is 40 high but the picture only fills 30 rows, so rows 30 to 39 show the frame
    // colour alone.
    void SetUp() override {
        EngineTest::SetUp();
        button.resize(50, 40);
        button.frameColor = frame;
        button.pNormal = Strip(Qt::red, Qt::green, Qt::blue);
        button.pSelected = Strip(Qt::yellow, Qt::cyan, Qt::magenta);
    }

    // Grabs a fresh render on each call, so changes to state between calls show up without an
    // explicit repaint.
    QColor At(int x, int y) { return button.grab().toImage().pixelColor(x, y); }
};

// Left cap at x 0..9, middle 10..39, right cap 40..49; the frame colour below
// the 30-pixel picture.
TEST_F(ToolButtonTest, DrawsTheThreeSlicesOverTheFrameColour) {
    // x 3, 25 and 46 fall inside the left cap, the middle and the right cap.
    EXPECT_EQ(At(3, 5), QColor(Qt::red));
    EXPECT_EQ(At(25, 5), QColor(Qt::green));
    EXPECT_EQ(At(46, 5), QColor(Qt::blue));
    EXPECT_EQ(At(25, 36), frame);
}

TEST_F(ToolButtonTest, LitAndHeldShowsTheLitPictureUnderTheOverlay) {
    // A selected button draws pSelected, whose middle is cyan.
    button.bSelect = true;
    EXPECT_EQ(At(25, 5), QColor(Qt::cyan));
    button.down = true;
    // Black at 105/255 over cyan (0, 255, 255): 255 x 150 / 255 = 150.
    const QColor held = At(25, 5);
    EXPECT_EQ(held.red(), 0);
    // The tolerance of 2 absorbs rounding in the alpha blend.
    EXPECT_NEAR(held.green(), 150, 2);
    EXPECT_NEAR(held.blue(), 150, 2);
    // The overlay covers the full height, the frame below the picture too.
    EXPECT_NE(At(25, 36), frame);
}

// The overlay's corners are rounded by an ellipse 10 wide and 10 high (radius
// 5): the corner pixel stays clear, the pixel at (2, 2), 3.5 from the
// ellipse's centre (5, 5), is fully covered.
TEST_F(ToolButtonTest, OverlayCornersAreRoundedByATenPixelEllipse) {
    button.down = true;
    // The very corner lies outside the rounded rectangle, so it keeps the plain left-cap red.
    EXPECT_EQ(At(0, 0), QColor(Qt::red));
    // Black at 105/255 over red: 255 x 150 / 255 = 150.
    EXPECT_NEAR(At(2, 2).red(), 150, 2);
    // (47, 2) mirrors (2, 2) in the top-right corner, over the blue slice.
    EXPECT_NEAR(At(47, 2).blue(), 150, 2);
}

TEST_F(ToolButtonTest, DisabledButtonDrawsNoOverlay) {
    button.down = true;
    // down stays true, so only the disabled state can hide the overlay.
    button.setEnabled(false);
    EXPECT_EQ(At(25, 5), QColor(Qt::green));
}

TEST_F(ToolButtonTest, ReleaseReachesTheButtonOnlyWhenThePressWasTaken) {
    int presses = 0;
    button.MouseDown = [&](int, int) {
        ++presses;
        button.down = true;
        return true;
    };
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(25, 15));
    EXPECT_TRUE(button.down);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(25, 15));
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(button.down);
    ASSERT_EQ(sys.sounds.size(), 1u);
    EXPECT_EQ(sys.sounds[0].first, "ClickUp.wav");

    sys.sounds.clear();
    button.MouseDown = [&](int, int) { return false; };
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(25, 15));
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(25, 15));
    EXPECT_TRUE(sys.sounds.empty());
}

TEST_F(ToolButtonTest, PointerLeavingWhileHeldDropsTheOverlay) {
    button.MouseDown = [&](int, int) {
        button.down = true;
        return true;
    };
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(25, 15));
    // x 80 lies outside the 50-wide button; down clears here, and the later release still plays
    // the click just once.
    QTest::mouseMove(&button, QPoint(80, 15));
    EXPECT_FALSE(button.down);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(80, 15));
    EXPECT_FALSE(button.down);
    ASSERT_EQ(sys.sounds.size(), 1u);
    EXPECT_EQ(sys.sounds[0].first, "ClickUp.wav");
}

// The caption starts at Trunc((W - width) / 2) with its baseline at 0.6 H:
// on a 50 x 100 button the letters of "Print" end on row 59.
TEST_F(ToolButtonTest, CaptionSitsOnItsBaseline) {
    // At a height of 100 the baseline is at row 60; "Print" has no descenders, so its lowest lit
    // row is 59.
    button.resize(50, 100);
    button.frameColor = Qt::black;
    button.pNormal = Strip(Qt::black, Qt::black, Qt::black);
    button.TitleNormal = QStringLiteral("Print");
    button.TitleColorNormal = Qt::white;
    const QImage image = button.grab().toImage();
    // These start out of range; if no pixel is lit, bottom stays -1 and the check fails.
    int left = image.width();
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Lightness above 128 picks out the white glyphs on black; antialiased edges count
            // only when they are mostly lit.
            if (image.pixelColor(x, y).lightness() > 128) {
                left = std::min(left, x);
                bottom = std::max(bottom, y);
            }
        }
    }
    // The advance is truncated to an int, just as the layout truncates its centring.
    const auto width =
        static_cast<int>(QFontMetricsF(button.font()).horizontalAdvance(QStringLiteral("Print")));
    EXPECT_EQ(bottom, 59);
    EXPECT_GE(left, (50 - width) / 2);
    EXPECT_LE(left, (50 - width) / 2 + 2); // the first glyph's side bearing
}

TEST_F(ToolButtonTest, MissingPictureStillShowsAFace) {
    button.pNormal = QPixmap();
    // Not the bare frame colour where the picture would be.
    EXPECT_NE(At(25, 5), frame);
}

// WCAG 2 contrast of two opaque colours, worked out here on its own.
double ContrastOf(const QColor& a, const QColor& b) {
    // WCAG relative luminance: sRGB channels are made linear, then weighted by the Rec. 709
    // coefficients.
    const auto luminance = [](const QColor& c) {
        const auto linear = [](int channel) {
            const double v = channel / 255.0;
            return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The argument order does not matter; white against black gives 1.05 / 0.05 = 21, the maximum.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every highlight must reach a contrast of 3.5 against both the surround and each face, which is
// above WCAG's 3:1 for non-text parts.
TEST(ToolButtonFocusRing, StandsOutFromTheOliveSurroundAndEveryFace) {
    const QColor olive(130, 127, 83);
    // The unlit face (its darkest and lightest rows) and the lit green's
    // lightest row.
    const QColor faces[] = {{16, 16, 18}, {74, 74, 78}, {46, 125, 48}};
    // The olive case equals the surround, so it can only pass if FocusRingColour changes the
    // colour.
    const struct {
        const char* desktop;
        QColor highlight;
    } cases[] = {
        {"blue highlight (Fusion)", {48, 140, 198}},
        {"dark blue highlight", {0, 0, 128}},
        {"olive highlight, the surround's own", {130, 127, 83}},
        {"black highlight", {0, 0, 0}},
        {"yellow highlight", {255, 255, 0}},
    };
    for (const auto& c : cases) {
        const QColor ring = Gui::FocusRingColour(c.highlight, olive);
        EXPECT_GE(ContrastOf(ring, olive), 3.5) << c.desktop;
        for (const QColor& face : faces) {
            EXPECT_GE(ContrastOf(ring, face), 3.5) << c.desktop << " on " << face.name().toStdString();
        }
    }
    // A highlight that stands out already is kept as it is.
    EXPECT_EQ(Gui::FocusRingColour(QColor(255, 255, 0), olive), QColor(255, 255, 0));
}

TEST_F(ToolButtonTest, TheFocusRingDrawnStandsOutFromTheSurround) {
    QPalette palette = button.palette();
    palette.setColor(QPalette::Highlight, QColor(48, 140, 198));
    button.setPalette(palette);
    // Focus only lands on a shown, active window; qWaitFor keeps processing events until focus
    // arrives, so the pixels are never sampled unfocused.
    button.show();
    button.activateWindow();
    button.setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([this] { return button.hasFocus(); }));
    // The ring's left side covers column 1; the surround shows below the
    // picture, inside the ring.
    EXPECT_GE(ContrastOf(At(1, 20), At(25, 36)), 3.0);
    // The ring leaves the frame colour untouched inside itself, so column 1 is compared against
    // the true surround.
    EXPECT_EQ(At(25, 36), frame);
}

} // namespace
