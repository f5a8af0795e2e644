// The panel's layout, its three large pictures (frame, keyboards), the
// display picture and the keys' normal faces.
#include <QPainter>

#include "engine/global_variables.h"
#include "engine/settings_vars.h"
#include "panel/calc_container.h"
#include "panel/glyph_walk.h"
#include "panel/panel_geometry.h"
#include "panel/pictures.h"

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

// The frame picture stretched to the digit count at design size, from the
// five slices of "DspFrm", then scaled to the canvas's pixels: transparent
// where the display colour is to show. Only the scaled picture is kept; the
// design-size one (2400 x 440) lives only while it is scaled.
QImage ScaledFrame(const QImage& frame, int64_t digits, const QSize& size) {
    QImage composed(PanelGeometry::kFramePictureWidth, PanelGeometry::kFramePictureHeight,
                    QImage::Format_ARGB32_Premultiplied);
    {
        // The slices tile the whole picture, so each pixel is written once
        // and no clearing pass is needed: at start-up that pass alone cost
        // several milliseconds of a 4 MB picture.
        QPainter compose(&composed);
        compose.setCompositionMode(QPainter::CompositionMode_Source);
        const int h = PanelGeometry::kFramePictureHeight;
        for (const PanelGeometry::Slice& slice : PanelGeometry::FrameSlices(digits))
            compose.drawImage(QRect(slice.dstX, 0, slice.dstW, h), frame,
                              QRect(slice.srcX, 0, slice.srcW, h));
    }
    QImage scaled(size, QImage::Format_ARGB32_Premultiplied);
    scaled.fill(Qt::transparent);
    QPainter painter(&scaled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(scaled.rect(), composed, composed.rect());
    return scaled;
}

void PaintKeyboard(QPainter& painter, const QRect& area, std::string_view name) {
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(area, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QImage* picture = PictureCache::Shared().Get(name);
    if (picture == nullptr) {
        PaintMissing(painter, area, name);
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, *picture, picture->rect());
}

} // namespace

void CalcContainer::UpdateLayout() {
    const double scale = Global_Variables::scrScale;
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
}

void CalcContainer::FitDisplayWidth() {
    const int width = PanelGeometry::DisplayWidth(Settings_Vars::nDigits, Global_Variables::scrScale);
    if (Display_->width() != width)
        Display_->resize(width, Display_->height());
}

void CalcContainer::backFrame_Paint(QPainter& painter) {
    const QRect area = backFrame_->rect();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(area, DisplayColour());
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);

    const QImage* source = PictureCache::Shared().Get("DspFrm");
    const QImage& frame = source != nullptr ? *source : MissingFrame();
    const int64_t digits = Settings_Vars::nDigits;
    const qreal ratio = backFrame_->devicePixelRatioF();
    const QSize size = area.size() * ratio;
    if (framePic_.isNull() || framePic_.size() != size || framePicSource_ != frame.cacheKey() ||
        framePicDigits_ != digits) {
        framePic_ = ScaledFrame(frame, digits, size);
        framePic_.setDevicePixelRatio(ratio);
        framePicSource_ = frame.cacheKey();
        framePicDigits_ = digits;
    }
    painter.drawImage(area.topLeft(), framePic_);
    FitDisplayWidth();
}

void CalcContainer::kbdNormal_Paint(QPainter& painter) {
    PaintKeyboard(painter, kbdNormal_->rect(), "KxCxN");
}

void CalcContainer::kbdFon_Paint(QPainter& painter) {
    PaintKeyboard(painter, kbdFon_->rect(), "KxCxF");
}

void CalcContainer::DspNumber(const std::string& text) {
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
}

} // namespace Gui
