/*
 * Registers three bundled font files with Qt's font database and draws short key legends with
 * them. LoadFonts must run before FontOf or DrawLegend, since both read the family names it stores
 * in families. FontOf indexes that array by the Face's numeric value, so kFaceFiles must list the
 * faces in that order. DrawLegend splits its markup into runs at three heights, shrinks the font
 * until the runs fit the box width, then centres them and fills their outlines in one path.
 */
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <array>

#include "art.h"

namespace Art {

namespace {

struct FaceFile {
    Face face;
    const char* file;
};
constexpr std::array<FaceFile, 3> kFaceFiles{{
    {Face::Sans, "DejaVuSans.ttf"},
    {Face::SansBold, "DejaVuSans-Bold.ttf"},
    {Face::CondensedBold, "DejaVuSansCondensed-Bold.ttf"},
}};

std::array<QString, kFaceFiles.size()> families;

// One piece of a legend at one height: 0 on the line, 1 raised, -1 lowered.
struct Run {
    QString text;
    int shift;
};

std::vector<Run> SplitMarkup(const QString& markup) {
    std::vector<Run> runs;
    int shift = 0;
    for (int i = 0; i < markup.size(); ++i) {
        const QChar c = markup.at(i);
        // A "^" or "_" shifts only the character after it; one at the very end is kept as plain
        // text. For example "x^2" gives the runs "x" at 0 and "2" at 1.
        if ((c == u'^' || c == u'_') && i + 1 < markup.size()) {
            shift = c == u'^' ? 1 : -1;
            continue;
        }
        if (runs.empty() || runs.back().shift != shift)
            runs.push_back({QString(), shift});
        runs.back().text += c;
        // A combining mark belongs to the character before it.
        if (i + 1 < markup.size() && markup.at(i + 1).category() == QChar::Mark_NonSpacing) {
            runs.back().text += markup.at(i + 1);
            ++i;
        }
        shift = 0;
    }
    return runs;
}

constexpr qreal kShiftedScale = 0.62;

qreal RunsWidth(const std::vector<Run>& runs, const QFont& font, const QFont& small) {
    qreal width = 0;
    for (const Run& run : runs)
        width += QFontMetricsF(run.shift == 0 ? font : small).horizontalAdvance(run.text);
    return width;
}

} // namespace

bool LoadFonts(const QString& folder) {
    for (std::size_t i = 0; i < kFaceFiles.size(); ++i) {
        const int id =
            QFontDatabase::addApplicationFont(folder + u'/' + QString::fromLatin1(kFaceFiles[i].file));
        const QStringList names = QFontDatabase::applicationFontFamilies(id);
        // The first file that fails makes the whole load false; faces loaded before it keep their
        // family.
        if (id < 0 || names.isEmpty())
            return false;
        families[i] = names.first();
    }
    return true;
}

QFont FontOf(Face face, qreal pixelSize) {
    QFont font(families[static_cast<std::size_t>(face)]);
    // Rounded and kept at least 1 pixel, since a pixel size must be positive.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setBold(face != Face::Sans);
    font.setStretch(face == Face::CondensedBold ? QFont::SemiCondensed : QFont::Unstretched);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

void DrawLegend(QPainter& painter, const QRectF& box, const QString& markup, Face face, qreal pixelSize,
                const QColor& color) {
    if (markup.isEmpty())
        return;
    const std::vector<Run> runs = SplitMarkup(markup);
    QFont font = FontOf(face, pixelSize);
    QFont small = FontOf(face, pixelSize * kShiftedScale);
    // The body uses size before it is lowered, so the smallest font this picks is 9 pixels; a
    // legend still too wide then overflows the box.
    for (qreal size = pixelSize; RunsWidth(runs, font, small) > box.width() && size > 8; size -= 1) {
        font = FontOf(face, size);
        small = FontOf(face, size * kShiftedScale);
    }
    const QFontMetricsF metrics(font);
    const qreal capHeight = metrics.capHeight();
    // Half the cap height below the centre, so capitals sit centred vertically in the box.
    const qreal baseline = box.center().y() + capHeight / 2;
    qreal x = box.center().x() - RunsWidth(runs, font, small) / 2;
    // Filled as outlines rather than through the glyph cache, so a legend is
    // drawn the same way in every picture that shows it.
    QPainterPath outlines;
    for (const Run& run : runs) {
        const QFont& runFont = run.shift == 0 ? font : small;
        // With a cap height of 10 pixels, a raised run sits 5.5 pixels above the baseline and a
        // lowered one 2.8 below it.
        const qreal y = baseline - (run.shift > 0 ? capHeight * 0.55 : run.shift < 0 ? -capHeight * 0.28 : 0);
        outlines.addText(QPointF(x, y), runFont, run.text);
        x += QFontMetricsF(runFont).horizontalAdvance(run.text);
    }
    painter.fillPath(outlines, color);
}

} // namespace Art
