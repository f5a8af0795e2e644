// The panel's pictures, kept by name for the rest of the run once read
// (see picture_files.h for how a file is found, checked and read), or until
// the one user of a picture that is only cut into pieces lets it go. A
// picture that cannot be read is not kept: the next call reads it again once
// its file has changed, and meanwhile the callers draw a placeholder that
// shows which picture is missing. What is wrong with each picture is
// reported once per run: from the first use of the cache every file is
// looked at, on a thread of its own, so that one message names all those
// that are short or missing without the start waiting for the look.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/picture_files.h"
#include "toolkit/background_job.h"

class QObject;
class QPainter;
class QRectF;

namespace Gui {

class PictureCache {
  public:
    explicit PictureCache(QString folder);
    ~PictureCache(); // waits for its threads
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The kept picture, the same object at every call; nullptr while the
    // picture cannot be read.
    const QImage* Get(std::string_view name);
    // ReadPictureBands for a caller that keeps only those bands of the
    // picture: counted as a read and reported as Get's reads are, nothing
    // kept. Null while the picture cannot be read, or is not in that form.
    QImage Bands(std::string_view name, QSize size, std::span<const ColumnBand> bands);

    // A read to make ahead: the picture whole, or only `bands` of it (as
    // Bands reads them) when there are any.
    struct Ahead {
        std::string name;
        QSize size{};
        std::vector<ColumnBand> bands{};
    };
    // Starts making `reads` on a thread of their own, so that what a first
    // paint draws is read while the application and its window are still
    // being built. The first Get (or Bands, with the same bands) of each
    // takes what was read, waiting for it if need be; a read nobody asks
    // for is dropped with the cache. Ignored while earlier reads ahead are
    // still to be taken.
    void ReadAhead(std::vector<Ahead> reads);
    // The kept picture, without reading it when it is not kept.
    const QImage* IfKept(std::string_view name) const;
    // Whether the picture is known not to be readable, its file (or its
    // absence) unchanged since it was last tried: Get would give nothing.
    bool Unreadable(std::string_view name) const;
    // Drops the kept picture: a pointer Get gave out for it is no longer
    // valid, while a copy of the picture keeps its pixels. The next Get
    // reads the file again.
    void Release(std::string_view name);
    // Counts a read of picture `name` (Get's, Bands', or one made for this
    // cache on another thread, whose picture the caller keeps in pieces of
    // its own) and reports what was wrong with it.
    void NoteRead(std::string_view name, const PictureRead& read);
    // How many times the picture was read from its file.
    int Reads(std::string_view name) const;
    const QString& Folder() const { return folder_; }
    // The cache of the application's resource folder.
    static PictureCache& Shared();
    // Points the shared cache at another folder, dropping every picture it
    // kept; for tests that run the panel without its pictures.
    static void SetSharedFolder(const QString& folder);

    // Waits for the look at every picture's file, if it has begun, and
    // takes what it found as known: a picture found unreadable is not read
    // until its file changes, and is reported. Otherwise that happens on
    // the event loop once the look is done.
    void FinishChecks();

  private:
    struct Checks;
    struct AheadReads;
    // The look at every picture's file: begun at the first use, its
    // findings taken over once.
    enum class ChecksStage { NotStarted, Running, TakenOver };

    void StartChecks();
    std::optional<PictureRead> TakeAhead(std::string_view name, std::span<const ColumnBand> bands);
    // Keeps what the read found, so that the file is read again only once it
    // has changed, and reports the picture, once per run.
    void NoteFailedRead(std::string_view name, const PictureRead& read);

    QString folder_;
    std::map<std::string, std::unique_ptr<const QImage>, std::less<>> kept_;
    std::map<std::string, int, std::less<>> reads_;
    // The file each picture that could not be read was found as, so that it
    // is read again only once it has changed.
    std::map<std::string, PictureRead, std::less<>> failed_;
    std::set<std::string, std::less<>> reported_;
    ChecksStage checksStage_ = ChecksStage::NotStarted;
    // Where the look's end is taken over, on the event loop.
    std::unique_ptr<QObject> context_;
    // Last, so that they are waited for before anything else goes.
    BackgroundJob<Checks> checks_;
    // Held while reads made ahead are still to be taken.
    BackgroundJob<AheadReads> aheadReads_;
};

// Where the pictures that cannot be read are told about: one text for all
// those found in one turn of the event loop, given to `show` from the event
// loop (never inside the paint that found them), each picture once per run.
// Without a receiver (the default) nothing is said.
void SetPictureProblemReport(std::function<void(const QString& text)> show);

// `picture` smoothly scaled to `size`, transparent where it does not reach,
// in a picture of its own (ARGB32, premultiplied): how a keyboard or the
// frame is made ready to be drawn one to one. Safe off the event loop's
// thread, as QImage and QPainter on an image are.
QImage SmoothlyScaled(const QImage& picture, QSize size);

// Stand-ins for missing pictures: plainly marked as such, never an error.
// A keyboard, a key face, a glyph and the frame each get their own, drawn so
// the panel still reads as a calculator.
void PaintMissing(QPainter& painter, const QRectF& area, std::string_view name);
// The frame with an empty display window where "DspFrm" should be.
const QImage& MissingFrame();
// A display glyph drawn as its character, outlined.
const QImage& MissingGlyph(std::string_view name, char32_t character, int w, int h);
// A key cap with the key's legend; `lit` tints it as the f or g face.
QImage MissingKeyFace(int keyIndex, int w, int h, std::string_view source);

} // namespace Gui
