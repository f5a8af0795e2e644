#include "key_faces.h"

#include <QObject>
#include <QRect>
#include <QThread>

#include <vector>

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

// The faces `picture` gives, each a copy of its own (transparent where a
// key lies outside a picture of another size).
Faces CutFaces(std::string_view picture, const QImage& source) {
    Faces faces{};
    for (int i = 0; i < static_cast<int>(faces.size()); ++i) {
        if (TakesFrom(picture, i))
            faces[static_cast<size_t>(i)] = source.copy(Cut(i));
    }
    return faces;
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

// One worker's task and what it made: for each picture its faces and, for a
// keyboard drawn whole, the keyboard scaled. The pictures themselves are
// dropped as soon as their pieces are out.
struct KeyFaces::Work {
    struct Job {
        std::string_view picture;
        QSize keyboardSize; // empty: no keyboard to scale
        // Holds the picture from the start when the cache has it (not read
        // again); its picture is dropped once the pieces are out.
        PictureRead read{};
        Faces faces{};
        QImage keyboard{};
    };
    QString folder;
    std::vector<Job> jobs;

    void Run() {
        for (Job& job : jobs) {
            if (job.read.picture.isNull())
                job.read = ReadPicture(folder, job.picture);
            if (job.read.picture.isNull())
                continue;
            job.faces = CutFaces(job.picture, job.read.picture);
            if (!job.keyboardSize.isEmpty())
                job.keyboard = SmoothlyScaled(job.read.picture, job.keyboardSize);
            job.read.picture = QImage();
        }
    }
};

KeyFaces::KeyFaces() = default;

KeyFaces::~KeyFaces() {
    if (worker_)
        worker_->wait();
}

QImage KeyFaces::Normal(int index, bool deleteDigit) {
    if (DeleteDigitFace(index, deleteDigit))
        return Copied(deleteNormal_, index);
    if (!normal_.taken) {
        // Shared with the picture, which the first paint draws anyway: the
        // start copies nothing. The worker gives each face its own pixels.
        const QImage* source = PictureCache::Shared().Get(normal_.picture);
        if (source == nullptr) {
            Placeholders(normal_);
        } else {
            for (int i = 0; i < static_cast<int>(normal_.faces.size()); ++i) {
                const QRect cut = Cut(i);
                // A picture of another size than the keyboard's gets its
                // faces copied, transparent where the key lies outside it.
                normal_.faces[static_cast<size_t>(i)] = source->rect().contains(cut) && source->depth() == 32
                                                            ? SharedPixels(*source, cut)
                                                            : source->copy(cut);
            }
            normal_.taken = true;
            normal_.shared = *source;
        }
    }
    return normal_.faces[static_cast<size_t>(index)];
}

QImage KeyFaces::Lit(int index, bool deleteDigit) {
    if (DeleteDigitFace(index, deleteDigit))
        return Copied(deleteLit_, index);
    if (Code(index) == kFKey)
        return Copied(fLit_, index);
    return Copied(lit_, index);
}

QImage KeyFaces::Keyboard(std::string_view name, QSize size) {
    QImage& keyboard = KeyboardOf(name);
    if (keyboard.size() == size)
        return keyboard;
    PictureCache& pictures = PictureCache::Shared();
    if (const QImage* kept = pictures.Kept(name))
        return *kept;
    if (keyboard.isNull())
        Adopt(); // the worker may be scaling it for the first time
    // At a new size the keyboard scaled before is drawn stretched until the
    // worker has scaled it anew: a paint never reads a file for it.
    if (!keyboard.isNull())
        return keyboard;
    const QImage* picture = pictures.Get(name);
    return picture != nullptr ? *picture : QImage();
}

void KeyFaces::Forget() {
    for (CopiedFaces* copied : {&normal_, &lit_, &fLit_, &deleteNormal_, &deleteLit_}) {
        if (copied->placeholders)
            *copied = CopiedFaces{copied->picture};
    }
}

void KeyFaces::Prepare(QObject* context, Canvases canvases, bool deleteDigit) {
    if (worker_) {
        next_ = Request{context, canvases, deleteDigit};
        return;
    }
    next_.reset();
    auto work = std::make_shared<Work>();
    PictureCache& pictures = PictureCache::Shared();
    work->folder = pictures.Folder();
    const auto add = [&](std::string_view picture, QSize keyboardSize) {
        // A copy of a kept picture shares its pixels, which the worker only
        // reads; one known to be unreadable is not tried again. Faces that
        // read a picture in place are copied from that very picture.
        const CopiedFaces& faces = FacesOf(picture);
        const QImage* kept = !faces.shared.isNull() ? &faces.shared : pictures.Kept(picture);
        if (kept == nullptr && pictures.Unreadable(picture))
            return;
        Work::Job& job = work->jobs.emplace_back(Work::Job{picture, keyboardSize});
        if (kept != nullptr)
            job.read.picture = *kept;
    };
    if (!normal_.shared.isNull() || normalKeyboard_.size() != canvases.normal)
        add(normal_.picture, canvases.normal);
    if (!lit_.taken)
        add(lit_.picture, {});
    if (!fLit_.taken || fKeyboard_.size() != canvases.f)
        add(fLit_.picture, canvases.f);
    if (deleteDigit && !deleteLit_.taken)
        add(deleteLit_.picture, {});
    if (work->jobs.empty())
        return;
    work_ = work;
    worker_.reset(QThread::create([work] { work->Run(); }));
    const int generation = ++generation_;
    QObject::connect(worker_.get(), &QThread::finished, context, [this, generation] {
        // A worker taken over early may since have been followed by another.
        if (generation != generation_)
            return;
        const std::optional<Request> next = next_;
        Adopt();
        if (next)
            Prepare(next->context, next->canvases, next->deleteDigit);
    });
    worker_->start();
}

void KeyFaces::Adopt() {
    if (!worker_)
        return;
    worker_->wait();
    worker_.reset();
    const std::shared_ptr<Work> work = std::move(work_);
    bool normalCopied = false;
    bool rescaled = false;
    for (Work::Job& job : work->jobs) {
        if (!job.read.path.isEmpty() || !job.read.problem.isEmpty())
            PictureCache::Shared().NoteRead(job.picture, job.read); // read, not taken from the cache
        if (!job.read.problem.isEmpty())
            continue; // the faces asked for give placeholders
        CopiedFaces& copied = FacesOf(job.picture);
        if (!copied.taken || !copied.shared.isNull()) {
            normalCopied = normalCopied || !copied.shared.isNull();
            copied.faces = std::move(job.faces);
            copied.taken = true;
            copied.placeholders = false;
            copied.shared = QImage();
        }
        if (!job.keyboard.isNull()) {
            QImage& keyboard = KeyboardOf(job.picture);
            // One of another size may have been drawn stretched meanwhile.
            rescaled = rescaled || (!keyboard.isNull() && keyboard.size() != job.keyboard.size());
            keyboard = std::move(job.keyboard);
        }
    }
    if (normalCopied && normalFacesCopied)
        normalFacesCopied();
    if (rescaled && keyboardsScaled)
        keyboardsScaled();
    for (const Work::Job& job : work->jobs)
        LetGo(job.picture);
}

KeyFaces::CopiedFaces& KeyFaces::FacesOf(std::string_view picture) {
    for (CopiedFaces* copied : {&normal_, &lit_, &fLit_, &deleteNormal_, &deleteLit_}) {
        if (copied->picture == picture)
            return *copied;
    }
    return normal_;
}

QImage& KeyFaces::KeyboardOf(std::string_view picture) {
    return picture == fLit_.picture ? fKeyboard_ : normalKeyboard_;
}

void KeyFaces::Placeholders(CopiedFaces& copied) {
    for (int i = 0; i < static_cast<int>(copied.faces.size()); ++i) {
        const QRect cut = Cut(i);
        if (TakesFrom(copied.picture, i))
            copied.faces[static_cast<size_t>(i)] =
                MissingKeyFace(i, cut.width(), cut.height(), copied.picture);
    }
    copied.taken = true;
    copied.placeholders = true;
    copied.shared = QImage();
}

QImage KeyFaces::Copied(CopiedFaces& copied, int index) {
    if (!copied.taken)
        Adopt(); // the worker may be cutting them
    if (!copied.taken) {
        const QImage* source = PictureCache::Shared().Get(copied.picture);
        if (source == nullptr) {
            Placeholders(copied);
        } else {
            copied.faces = CutFaces(copied.picture, *source);
            copied.taken = true;
            LetGo(copied.picture);
        }
    }
    return copied.faces[static_cast<size_t>(index)];
}

// A keyboard picture is kept only until its faces have pixels of their own
// and, for one drawn whole, its canvas has it scaled.
void KeyFaces::LetGo(std::string_view picture) {
    const CopiedFaces& copied = FacesOf(picture);
    if (!copied.taken || !copied.shared.isNull() || copied.placeholders)
        return;
    if ((picture == normal_.picture || picture == fLit_.picture) && KeyboardOf(picture).isNull())
        return;
    PictureCache::Shared().Release(picture);
}

} // namespace Gui
