// The panel's layout, its three large pictures (frame, keyboards), the
// display picture and the keys' normal faces.
#include <QAccessible>
#include <QPainter>
#include <QTimer>

#include <utility>
#include <vector>

#include "engine/global_variables.h"
#include "engine/settings_vars.h"
#include "panel/calc_container.h"
#include "panel/glyph_walk.h"
#include "panel/panel_accessible.h"
#include "panel/panel_geometry.h"
#include "pictures/pictures.h"
#include "toolkit/reader_listens.h"

namespace Gui {

namespace {

QColor DisplayColour() {
    const Rgb& c = Global_Variables::colorDsp;
    return QColor(c.r, c.g, c.b);
}

template <typename Control> void Place(Control* control, double scale) {
    const PanelDesign::Rect r = PanelGeometry::Scaled(control->Design(), scale);
    control->setGeometry(r.left, r.top, r.width, r.height);
}

// The bands of "DspFrm" that the five slices read (730 of its 2400 columns,
// the same at every digit count): all the frame needs of the picture, read
// side by side, so the rest of the picture is never held.
std::vector<ColumnBand> FrameBands() {
    std::vector<ColumnBand> bands;
    for (const PanelGeometry::Slice& slice : PanelGeometry::FrameSlices(Settings_Vars::DigitsInRange()))
        bands.push_back({slice.srcX, slice.srcW});
    return bands;
}

// The frame picture stretched to the digit count at design size, from the
// five slices of "DspFrm" (or of its columns, side by side), then scaled to
// the canvas's pixels: transparent where the display colour is to show. Only
// the scaled picture is kept; the design-size one (2400 x 440) lives only
// while it is scaled.
QImage ScaledFrame(const QImage& frame, bool columnsOnly, int64_t digits, const QSize& size) {
    // Memory of its own, given back as soon as the frame is scaled.
    QImage composed = NewPicture(QSize(PanelGeometry::kFramePictureWidth, PanelGeometry::kFramePictureHeight),
                                 QImage::Format_ARGB32_Premultiplied);
    if (composed.isNull())
        return {};
    {
        // The slices tile the whole picture, so each pixel is written once
        // and no clearing pass is needed: at start-up that pass alone cost
        // several milliseconds of a 4 MB picture.
        QPainter compose(&composed);
        compose.setCompositionMode(QPainter::CompositionMode_Source);
        const int h = PanelGeometry::kFramePictureHeight;
        int column = 0;
        for (const PanelGeometry::Slice& slice : PanelGeometry::FrameSlices(digits)) {
            compose.drawImage(QRect(slice.dstX, 0, slice.dstW, h), frame,
                              QRect(columnsOnly ? column : slice.srcX, 0, slice.srcW, h));
            column += slice.srcW;
        }
    }
    return SmoothlyScaled(composed, size);
}

QSize DeviceSize(const QWidget& canvas) {
    return canvas.size() * canvas.devicePixelRatioF();
}

// `keyboard` is the keyboard already scaled to the canvas's pixels, drawn
// one to one, or the whole picture (null when it is missing).
void PaintKeyboard(QPainter& painter, const QRect& area, const QImage& keyboard, std::string_view name) {
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(area, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (keyboard.isNull()) {
        PaintMissing(painter, area, name);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(area), keyboard, QRectF(keyboard.rect()));
}

} // namespace

void CalcContainer::ReadPicturesAhead() {
    PictureCache::Shared().ReadAhead(
        {{"KxCxN"},
         {"DspFrm", QSize(PanelGeometry::kFramePictureWidth, PanelGeometry::kFramePictureHeight),
          FrameBands()}});
}

void CalcContainer::UpdateLayout(double scale) {
    scale_ = scale;
    const PanelDesign::Rect frame = PanelGeometry::FrameRect(scale);
    backFrame_->setGeometry(frame.left, frame.top, frame.width, frame.height);
    backFrame_->update();
    Place(Display_, scale);
    Display_->update();
    for (custLBL* label : {lblF_, lblG_, lblBeg_, lblMDY_, lblOdd_, lblSequence_, lblPrgm_}) {
        Place(label, scale);
        label->SetTextSize(PanelGeometry::LabelTextSize(label->FontSize, scale));
    }
    for (KbdKeyMaster* key : keys_)
        Place(key, scale);
    Place(kbdFon_, scale);
    kbdFon_->update();
    Place(kbdNormal_, scale);
    kbdNormal_->update();
    // What the frame's paint does, done now so the display has its width
    // for the digit count before the first paint.
    FitDisplayWidth();
    // The keyboards at their new sizes, before the next f press asks.
    PrepareFaces();
}

void CalcContainer::FitDisplayWidth() {
    const int width = PanelGeometry::DisplayWidth(Settings_Vars::nDigits, scale_);
    if (Display_->width() != width)
        Display_->resize(width, Display_->height());
}

void CalcContainer::backFrame_Paint(QPainter& painter) {
    const QRect area = backFrame_->rect();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(area, DisplayColour());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    // The picture whole only when it is not in the form whose bands can be
    // read (another size, another file format).
    if (frameColumns_.isNull() && PictureCache::Shared().IfKept("DspFrm") == nullptr)
        frameColumns_ = PictureCache::Shared().Bands(
            "DspFrm", QSize(PanelGeometry::kFramePictureWidth, PanelGeometry::kFramePictureHeight),
            FrameBands());
    const QImage* source = frameColumns_.isNull() ? PictureCache::Shared().Get("DspFrm") : nullptr;
    const bool columnsOnly = !frameColumns_.isNull();
    const QImage& frame = columnsOnly ? frameColumns_ : source != nullptr ? *source : MissingFrame();
    const int64_t digits = Settings_Vars::nDigits;
    const qreal ratio = backFrame_->devicePixelRatioF();
    const QSize size = area.size() * ratio;
    if (framePic_.isNull() || framePic_.size() != size || framePicSource_ != frame.cacheKey() ||
        framePicDigits_ != digits) {
        framePic_ = ScaledFrame(frame, columnsOnly, digits, size);
        framePic_.setDevicePixelRatio(ratio);
        framePicSource_ = frame.cacheKey();
        framePicDigits_ = digits;
    }
    painter.drawImage(area.topLeft(), framePic_);
    FitDisplayWidth();
}

void CalcContainer::PrepareFaces() {
    if (!litFacesPrepared_)
        return;
    KeyFaces::Sizes sizes{DeviceSize(*kbdNormal_), DeviceSize(*kbdFon_)};
    for (KbdKeyMaster* key : keys_)
        sizes.keys[static_cast<size_t>(key->Index())] = DeviceSize(*key);
    faces_.Prepare(this, sizes, Settings_Vars::bDelDigit);
}

void CalcContainer::kbdNormal_Paint(QPainter& painter) {
    PaintKeyboard(painter, kbdNormal_->rect(), faces_.Keyboard("KxCxN", DeviceSize(*kbdNormal_)), "KxCxN");
    if (!litFacesPrepared_) {
        // What the first f and g presses show is made once the panel has
        // been drawn, off the event loop, so the first of them costs what
        // any other does and the start waits for none of it.
        litFacesPrepared_ = true;
        QTimer::singleShot(0, this, [this] { PrepareFaces(); });
    }
}

void CalcContainer::kbdFon_Paint(QPainter& painter) {
    PaintKeyboard(painter, kbdFon_->rect(), faces_.Keyboard("KxCxF", DeviceSize(*kbdFon_)), "KxCxF");
}

QString CalcContainer::DisplayText() const {
    return PanelAccessible::SpokenDisplay(QString::fromStdString(displayText_));
}

void CalcContainer::DspNumber(const std::string& text) {
    if (std::exchange(displayText_, text) != text && ReaderListens::Now())
        PanelAccessible::PanelChanged();
    const QSize size(PanelGeometry::DisplayPictureWidth(Settings_Vars::nDigits),
                     PanelGeometry::kDisplayPictureHeight);
    // Drawn again in the picture of the last text while its size holds (a
    // copy someone keeps of that text stays as it was).
    if (dspPic_.size() != size)
        dspPic_ = QImage(size, QImage::Format_ARGB32_Premultiplied);
    QImage& picture = dspPic_;
    picture.fill(Qt::transparent);
    {
        QPainter painter(&picture);
        PictureCache& pictures = PictureCache::Shared();
        for (const GlyphWalk::Placement& glyph : GlyphWalk::Walk(text)) {
            if (glyph.x >= picture.width() || glyph.x + glyph.w <= 0)
                continue; // wholly outside: the picture would clip it all
            const QImage* source = pictures.Get(glyph.glyph);
            const QImage& drawn =
                source != nullptr ? *source : MissingGlyph(glyph.glyph, glyph.character, glyph.w, glyph.h);
            painter.drawImage(QPoint(glyph.x, glyph.y), drawn, QRect(0, 0, glyph.w, glyph.h));
        }
    }
    Display_->update();
}

void CalcContainer::Display_Paint(QPainter& painter) {
    if (dspPic_.isNull())
        return;
    const QRect area = Display_->rect();
    painter.fillRect(area, DisplayColour());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, dspPic_, dspPic_.rect());
}

void CalcContainer::UpdKeyImgs() {
    faces_.Forget();
    for (KbdKeyMaster* key : keys_) {
        key->picNor = faces_.Normal(key->Index(), Settings_Vars::bDelDigit);
        key->picSel = QImage();
    }
    // Delete-digit mode turned on: the lit faces of CLX and minus too.
    PrepareFaces();
}

} // namespace Gui
