#include "key_faces.h"

#include <QRect>

#include "panel/design_table.h"
#include "panel/pictures.h"

namespace Gui {

namespace {

constexpr int kFKey = 42;
constexpr int kClxKey = 35;
constexpr int kMinusKey = 30;

QRect Cut(int index) {
    const PanelDesign::Rect& r = PanelDesign::kKeys[static_cast<size_t>(index)].rect;
    return {r.left, r.top - PanelDesign::kKeyboardTop, r.width, r.height};
}

int Code(int index) {
    return PanelDesign::kKeys[static_cast<size_t>(index)].code;
}

bool DeleteDigitFace(int index, bool deleteDigit) {
    return deleteDigit && (Code(index) == kClxKey || Code(index) == kMinusKey);
}

// Which keys take a face from each copied picture.
bool TakesFrom(std::string_view picture, int index) {
    if (picture == "KxCxG")
        return Code(index) != kFKey;
    return Code(index) == kClxKey || Code(index) == kMinusKey;
}

// The face as a picture of its own that reads the keyboard picture's pixels
// in place; the copy of the picture it holds keeps those pixels alive.
QImage SharedPixels(const QImage& picture, const QRect& cut) {
    auto* owner = new QImage(picture);
    const uchar* first =
        owner->constBits() + cut.y() * owner->bytesPerLine() + cut.x() * (owner->depth() / 8);
    return QImage(
        first, cut.width(), cut.height(), owner->bytesPerLine(), owner->format(),
        [](void* held) { delete static_cast<QImage*>(held); }, owner);
}

} // namespace

QImage KeyFaces::Normal(int index, bool deleteDigit) {
    if (DeleteDigitFace(index, deleteDigit))
        return Copied(deleteNormal_, index);
    return Shared("KxCxN", index);
}

QImage KeyFaces::Lit(int index, bool deleteDigit) {
    if (DeleteDigitFace(index, deleteDigit))
        return Copied(deleteLit_, index);
    if (Code(index) == kFKey)
        return Shared("KxCxF", index);
    return Copied(lit_, index);
}

void KeyFaces::Forget() {
    for (CopiedFaces* copied : {&lit_, &deleteNormal_, &deleteLit_}) {
        if (copied->placeholders)
            *copied = CopiedFaces{copied->picture};
    }
}

QImage KeyFaces::Shared(std::string_view picture, int index) {
    const QRect cut = Cut(index);
    const QImage* source = PictureCache::Shared().Get(picture);
    if (source == nullptr)
        return MissingKeyFace(index, cut.width(), cut.height(), picture);
    // A picture of another size than the keyboard's gets its faces copied,
    // transparent where the key lies outside it.
    if (!source->rect().contains(cut) || source->depth() != 32)
        return source->copy(cut);
    return SharedPixels(*source, cut);
}

QImage KeyFaces::Copied(CopiedFaces& copied, int index) {
    if (!copied.taken) {
        copied.taken = true;
        const QImage* source = PictureCache::Shared().Get(copied.picture);
        copied.placeholders = source == nullptr;
        for (int i = 0; i < static_cast<int>(copied.faces.size()); ++i) {
            if (!TakesFrom(copied.picture, i))
                continue;
            const QRect cut = Cut(i);
            copied.faces[static_cast<size_t>(i)] =
                source != nullptr ? source->copy(cut)
                                  : MissingKeyFace(i, cut.width(), cut.height(), copied.picture);
        }
        // Nothing draws the picture whole: its faces are all it was kept for.
        PictureCache::Shared().Release(copied.picture);
    }
    return copied.faces[static_cast<size_t>(index)];
}

} // namespace Gui
