#include "key_faces.h"

#include <QObject>
#include <QPainter>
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

// The keyboard as its canvas draws it whole: the picture smoothly scaled to
// the canvas's pixels. QImage and QPainter on it are safe off the event
// loop's thread.
QImage Scaled(const QImage& picture, QSize size) {
    QImage scaled(size, QImage::Format_ARGB32_Premultiplied);
    scaled.fill(Qt::transparent);
    QPainter painter(&scaled);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(scaled.rect(), picture, picture.rect());
    return scaled;
}

} // namespace

// One worker's task and what it made: for each picture its faces and, for
// the f keyboard, the keyboard scaled. The pictures themselves are dropped
// as soon as their pieces are out.
struct KeyFaces::Work {
    struct Job {
        std::string_view picture;
        QSize keyboardSize; // empty: no keyboard to scale
        QImage kept{};      // the picture when the cache has it: not read again
        PictureRead read{}; // its picture dropped
        Faces faces{};
        QImage keyboard{};
    };
    QString folder;
    std::vector<Job> jobs;

    void Run() {
        for (Job& job : jobs) {
            if (job.kept.isNull()) {
                job.read = ReadPicture(folder, job.picture);
            } else {
                job.read.picture = job.kept;
                job.kept = QImage();
            }
            if (job.read.picture.isNull())
                continue;
            job.faces = CutFaces(job.picture, job.read.picture);
            if (!job.keyboardSize.isEmpty())
                job.keyboard = Scaled(job.read.picture, job.keyboardSize);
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
    return Copied(normal_, index);
}

QImage KeyFaces::Lit(int index, bool deleteDigit) {
    if (DeleteDigitFace(index, deleteDigit))
        return Copied(deleteLit_, index);
    if (Code(index) == kFKey)
        return Copied(fLit_, index);
    return Copied(lit_, index);
}

QImage KeyFaces::Keyboard(std::string_view name, QSize size) {
    const bool f = name == "KxCxF";
    QImage& keyboard = f ? fKeyboard_ : normalKeyboard_;
    if (f && keyboard.size() != size)
        Adopt(); // the worker may be making it
    if (keyboard.size() != size) {
        const QImage* picture = PictureCache::Shared().Get(FacesOf(name).picture);
        if (picture == nullptr)
            return {};
        keyboard = Scaled(*picture, size);
        LetGo(name);
    }
    return keyboard;
}

void KeyFaces::Forget() {
    for (CopiedFaces* copied : {&normal_, &lit_, &fLit_, &deleteNormal_, &deleteLit_}) {
        if (copied->placeholders)
            *copied = CopiedFaces{copied->picture};
    }
}

void KeyFaces::Prepare(QObject* context, QSize fKeyboardSize, bool deleteDigit) {
    if (worker_) {
        next_ = Request{context, fKeyboardSize, deleteDigit};
        return;
    }
    next_.reset();
    auto work = std::make_shared<Work>();
    PictureCache& pictures = PictureCache::Shared();
    work->folder = pictures.Folder();
    const auto add = [&](std::string_view picture, QSize keyboardSize) {
        // A copy of a kept picture shares its pixels, which the worker only reads.
        const QImage* kept = pictures.Kept(picture);
        work->jobs.push_back({picture, keyboardSize, kept != nullptr ? *kept : QImage()});
    };
    if (!lit_.taken)
        add(lit_.picture, {});
    if (!fLit_.taken || fKeyboard_.size() != fKeyboardSize)
        add(fLit_.picture, fKeyboardSize);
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
            Prepare(next->context, next->fKeyboardSize, next->deleteDigit);
    });
    worker_->start();
}

void KeyFaces::Adopt() {
    if (!worker_)
        return;
    worker_->wait();
    worker_.reset();
    const std::shared_ptr<Work> work = std::move(work_);
    for (Work::Job& job : work->jobs) {
        if (!job.read.path.isEmpty() || !job.read.problem.isEmpty())
            PictureCache::Shared().NoteRead(job.picture, job.read); // read, not taken from the cache
        if (!job.read.problem.isEmpty())
            continue; // the faces asked for give placeholders
        CopiedFaces& copied = FacesOf(job.picture);
        if (!copied.taken) {
            copied.faces = std::move(job.faces);
            copied.taken = true;
            copied.placeholders = false;
        }
        if (!job.keyboard.isNull())
            fKeyboard_ = std::move(job.keyboard);
        LetGo(job.picture);
    }
}

KeyFaces::CopiedFaces& KeyFaces::FacesOf(std::string_view picture) {
    for (CopiedFaces* copied : {&normal_, &lit_, &fLit_, &deleteNormal_, &deleteLit_}) {
        if (copied->picture == picture)
            return *copied;
    }
    return normal_;
}

QImage KeyFaces::Copied(CopiedFaces& copied, int index) {
    if (!copied.taken)
        Adopt(); // the worker may be cutting them
    if (!copied.taken) {
        copied.taken = true;
        const QImage* source = PictureCache::Shared().Get(copied.picture);
        copied.placeholders = source == nullptr;
        if (source != nullptr) {
            copied.faces = CutFaces(copied.picture, *source);
        } else {
            for (int i = 0; i < static_cast<int>(copied.faces.size()); ++i) {
                const QRect cut = Cut(i);
                if (TakesFrom(copied.picture, i))
                    copied.faces[static_cast<size_t>(i)] =
                        MissingKeyFace(i, cut.width(), cut.height(), copied.picture);
            }
        }
        LetGo(copied.picture);
    }
    return copied.faces[static_cast<size_t>(index)];
}

// A keyboard picture is kept only until its faces are out and, for one drawn
// whole, its canvas has its scaled copy.
void KeyFaces::LetGo(std::string_view picture) {
    if (!FacesOf(picture).taken)
        return;
    if ((picture == normal_.picture && normalKeyboard_.isNull()) ||
        (picture == fLit_.picture && fKeyboard_.isNull()))
        return;
    PictureCache::Shared().Release(picture);
}

} // namespace Gui
