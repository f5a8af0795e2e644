#include "key_faces.h"

#include <QObject>
#include <QRect>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "pictures/design_table.h"
#include "pictures/pictures.h"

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

// Which keys take a face from each keyboard picture.
bool TakesFrom(std::string_view picture, int index) {
    if (picture == "KxCxN")
        return true;
    if (picture == "KxCxG")
        return Code(index) != kFKey;
    if (picture == "KxCxF")
        return Code(index) == kFKey;
    return Code(index) == kClxKey || Code(index) == kMinusKey;
}

using Faces = std::array<QImage, 39>;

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

// Key `index`'s design-size face in `picture`, reading the picture's pixels
// in place where it can; a copy, transparent where the key lies outside a
// picture of another size, where it cannot.
QImage DesignFace(const QImage& picture, int index) {
    const QRect cut = Cut(index);
    return picture.rect().contains(cut) && picture.depth() == 32 ? SharedPixels(picture, cut)
                                                                 : picture.copy(cut);
}

// The design-size faces `picture` gives, each a copy of its own.
Faces CutFaces(std::string_view picture, const QImage& source) {
    Faces faces{};
    for (int i = 0; i < static_cast<int>(faces.size()); ++i) {
        if (TakesFrom(picture, i))
            faces[static_cast<size_t>(i)] = source.copy(Cut(i));
    }
    return faces;
}

// The faces `picture` gives, each scaled to its key's size as the key
// scales a design-size face when it paints (smoothly, the whole face into
// the whole key), so that drawn one to one it shows the same pixels.
Faces ScaledFaces(std::string_view picture, const QImage& source, const std::array<QSize, 39>& sizes) {
    Faces faces{};
    for (int i = 0; i < static_cast<int>(faces.size()); ++i) {
        const QSize size = sizes[static_cast<size_t>(i)];
        if (TakesFrom(picture, i) && !size.isEmpty())
            faces[static_cast<size_t>(i)] = SmoothlyScaled(DesignFace(source, i), size);
    }
    return faces;
}

} // namespace

// One worker's task and what it made: for each picture its faces and, for a
// keyboard drawn whole, the keyboard scaled. A picture is dropped as soon as
// its pieces are out, unless it is to be kept for the next size.
struct KeyFaces::FaceBatch {
    struct PictureTask {
        std::string_view picture;
        QSize keyboardSize; // empty: no keyboard to scale
        // The keys' sizes to scale the faces to; none: faces at design size.
        std::optional<std::array<QSize, 39>> faceSizes;
        bool keep = false;
        // Holds the picture from the start when it is at hand (not read
        // again).
        PictureRead read{};
        Faces faces{};
        QImage keyboard{};
    };
    QString folder;
    std::vector<PictureTask> tasks;

    void Run() {
        for (PictureTask& task : tasks) {
            if (task.read.picture.isNull())
                task.read = ReadPicture(folder, task.picture);
            if (task.read.picture.isNull())
                continue;
            task.faces = task.faceSizes ? ScaledFaces(task.picture, task.read.picture, *task.faceSizes)
                                        : CutFaces(task.picture, task.read.picture);
            if (!task.keyboardSize.isEmpty())
                task.keyboard = SmoothlyScaled(task.read.picture, task.keyboardSize);
            if (!task.keep)
                task.read.picture = QImage();
        }
    }
};

KeyFaces::KeyFaces() = default;

KeyFaces::~KeyFaces() = default;

QImage KeyFaces::Normal(int index, bool deleteDigit) {
    if (DeleteDigitFace(index, deleteDigit))
        return DesignFaces(deleteNormal_, index);
    if (normal_.state == FacesState::None) {
        // Shared with the picture, which the first paint draws anyway: the
        // start copies nothing. The worker gives each face its own pixels.
        const QImage* source = PictureCache::Shared().Get(normal_.picture);
        if (source == nullptr) {
            Placeholders(normal_);
        } else {
            for (int i = 0; i < static_cast<int>(normal_.faces.size()); ++i)
                normal_.faces[static_cast<size_t>(i)] = DesignFace(*source, i);
            normal_.state = FacesState::SharingPicture;
            normal_.shared = *source;
        }
    }
    return normal_.faces[static_cast<size_t>(index)];
}

QImage KeyFaces::Lit(int index, bool deleteDigit) {
    if (DeleteDigitFace(index, deleteDigit))
        return DesignFaces(deleteLit_, index);
    return DesignFaces(Code(index) == kFKey ? fLit_ : lit_, index);
}

QImage KeyFaces::Keyboard(std::string_view name, QSize size) {
    QImage& keyboard = KeyboardOf(name);
    if (keyboard.size() == size)
        return keyboard;
    PictureCache& pictures = PictureCache::Shared();
    if (const QImage* kept = pictures.IfKept(name))
        return *kept;
    if (keyboard.isNull())
        TakeFinishedBatch(); // the worker may be scaling it for the first time
    // At a new size the keyboard scaled before is drawn stretched until the
    // worker has scaled it anew: a paint never reads a file for it.
    if (!keyboard.isNull())
        return keyboard;
    const QImage* picture = pictures.Get(name);
    return picture != nullptr ? *picture : QImage();
}

void KeyFaces::Forget() {
    for (FaceSet* set : {&normal_, &lit_, &fLit_, &deleteNormal_, &deleteLit_}) {
        if (set->state == FacesState::Placeholders)
            *set = FaceSet{set->picture};
    }
}

void KeyFaces::Prepare(QObject* context, const Sizes& sizes, bool deleteDigit) {
    if (asked_ && *asked_ != sizes) {
        // A resize: more are likely to follow.
        if (!burstEnd_) {
            burstEnd_ = std::make_unique<QTimer>();
            burstEnd_->setSingleShot(true);
            QObject::connect(burstEnd_.get(), &QTimer::timeout, [this] { EndOfResizes(); });
        }
        burstEnd_->start(resizeHold);
    }
    asked_ = sizes;
    if (Busy()) {
        next_ = Request{context, sizes, deleteDigit};
        return;
    }
    next_.reset();
    const bool keep = burstEnd_ && burstEnd_->isActive();
    auto batch = std::make_shared<FaceBatch>();
    PictureCache& pictures = PictureCache::Shared();
    batch->folder = pictures.Folder();
    const auto add = [&](std::string_view picture, QSize keyboardSize, bool scaled) {
        // A picture at hand is not read again: one kept for this burst of
        // resizes, the one the design-size faces read in place, or the
        // cache's (a copy shares its pixels, which the worker only reads).
        // One known to be unreadable is not tried again.
        const FaceSet& set = SetOf(picture);
        QImage source;
        if (const auto held = held_.find(picture); held != held_.end())
            source = held->second;
        else if (!set.shared.isNull())
            source = set.shared;
        else if (const QImage* kept = pictures.IfKept(picture))
            source = *kept;
        if (source.isNull() && pictures.Unreadable(picture))
            return;
        FaceBatch::PictureTask& task = batch->tasks.emplace_back();
        task.picture = picture;
        task.keyboardSize = keyboardSize;
        if (scaled)
            task.faceSizes = sizes.keys;
        task.keep = keep;
        task.read.picture = std::move(source);
    };
    const auto scaledFor = [&](const FaceSet& set) { return set.scaledFor && *set.scaledFor == sizes.keys; };
    // What a new size shows, the normal keyboard and faces, on its own
    // first: it is drawn as soon as it is there, and the rest follows.
    if (normal_.state != FacesState::Placeholders &&
        (!scaledFor(normal_) || normalKeyboard_.size() != sizes.normal))
        add(normal_.picture, sizes.normal, true);
    if (batch->tasks.empty()) {
        if (fLit_.state != FacesState::Placeholders && (!scaledFor(fLit_) || fKeyboard_.size() != sizes.f))
            add(fLit_.picture, sizes.f, true);
        if (lit_.state != FacesState::Placeholders && !scaledFor(lit_))
            add(lit_.picture, {}, true);
        if (deleteDigit && deleteLit_.state == FacesState::None)
            add(deleteLit_.picture, {}, false);
    }
    if (batch->tasks.empty())
        return;
    const Request request{context, sizes, deleteDigit};
    // Not called for a batch taken over early and since followed by another.
    batch_.Start(std::move(batch), context, [this, request] {
        const Request next = next_.value_or(request);
        TakeFinishedBatch();
        // What is still missing, at the size asked for last.
        Prepare(next.context, next.sizes, next.deleteDigit);
    });
}

void KeyFaces::TakeFinishedBatch() {
    const std::shared_ptr<FaceBatch> batch = batch_.Take();
    if (!batch)
        return;
    // A burst lasts `resizeHold` past its last size or the work for it,
    // whichever ends later: a slow worker does not end it.
    const bool burst =
        (burstEnd_ && burstEnd_->isActive()) ||
        std::ranges::any_of(batch->tasks, [](const FaceBatch::PictureTask& task) { return task.keep; });
    if (burst)
        burstEnd_->start(resizeHold);
    bool made = false;
    bool sameLook = false;
    bool rescaled = false;
    for (FaceBatch::PictureTask& task : batch->tasks) {
        if (!task.read.path.isEmpty() || !task.read.problem.isEmpty())
            PictureCache::Shared().NoteRead(task.picture, task.read); // read, not at hand
        if (!task.read.problem.isEmpty())
            continue; // what is there is drawn on, stretched; faces asked for give placeholders
        FaceSet& set = SetOf(task.picture);
        if (task.faceSizes) {
            made = true;
            // The design-size faces that read the normal keyboard in place
            // were drawn scaled to the keys, just as these were made.
            if (&set == &normal_ && set.state == FacesState::SharingPicture && asked_ &&
                asked_->keys == *task.faceSizes)
                sameLook = true;
            set.faces = std::move(task.faces);
            set.state = FacesState::OwnPixels;
            set.shared = QImage();
            set.scaledFor = task.faceSizes;
        } else if (set.state == FacesState::None) {
            set.faces = std::move(task.faces);
            set.state = FacesState::OwnPixels;
        }
        if (!task.keyboard.isNull()) {
            QImage& keyboard = KeyboardOf(task.picture);
            // One of another size may have been drawn stretched meanwhile.
            rescaled = rescaled || (!keyboard.isNull() && keyboard.size() != task.keyboard.size());
            keyboard = std::move(task.keyboard);
        }
        if (burst && !task.read.picture.isNull())
            held_[task.picture] = std::move(task.read.picture);
    }
    if (made && facesMade)
        facesMade(sameLook);
    if (rescaled && keyboardsScaled)
        keyboardsScaled();
    for (const FaceBatch::PictureTask& task : batch->tasks)
        ReleaseSpentPicture(task.picture);
}

void KeyFaces::EndOfResizes() {
    // Not while the work for the burst's last size is still going on: its
    // later part may need what an earlier part read.
    if (Busy()) {
        burstEnd_->start(resizeHold);
        return;
    }
    held_.clear();
}

KeyFaces::FaceSet& KeyFaces::SetOf(std::string_view picture) {
    for (FaceSet* set : {&normal_, &lit_, &fLit_, &deleteNormal_, &deleteLit_}) {
        if (set->picture == picture)
            return *set;
    }
    return normal_;
}

QImage& KeyFaces::KeyboardOf(std::string_view picture) {
    return picture == fLit_.picture ? fKeyboard_ : normalKeyboard_;
}

void KeyFaces::Placeholders(FaceSet& set) {
    for (int i = 0; i < static_cast<int>(set.faces.size()); ++i) {
        const QRect cut = Cut(i);
        if (TakesFrom(set.picture, i))
            set.faces[static_cast<size_t>(i)] = MissingKeyFace(i, cut.width(), cut.height(), set.picture);
    }
    set.state = FacesState::Placeholders;
    set.shared = QImage();
    set.scaledFor.reset();
}

QImage KeyFaces::DesignFaces(FaceSet& set, int index) {
    if (set.state == FacesState::None)
        TakeFinishedBatch(); // the worker may be making them
    if (set.state == FacesState::None) {
        const QImage* source = PictureCache::Shared().Get(set.picture);
        if (source == nullptr) {
            Placeholders(set);
        } else {
            set.faces = CutFaces(set.picture, *source);
            set.state = FacesState::OwnPixels;
            ReleaseSpentPicture(set.picture);
        }
    }
    return set.faces[static_cast<size_t>(index)];
}

// A keyboard picture is kept only until its faces have pixels of their own
// and, for one drawn whole, its canvas has it scaled.
void KeyFaces::ReleaseSpentPicture(std::string_view picture) {
    if (SetOf(picture).state != FacesState::OwnPixels)
        return;
    if ((picture == normal_.picture || picture == fLit_.picture) && KeyboardOf(picture).isNull())
        return;
    PictureCache::Shared().Release(picture);
}

} // namespace Gui
