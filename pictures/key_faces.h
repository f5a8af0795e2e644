// Where the keys' faces and the keyboards the panel draws whole come from.
// A key's face is its design rectangle of a keyboard picture (whose row 0 is
// the panel's row 440), at one pixel per design unit, drawn scaled to the
// key. The keyboard behind the keys ("KxCxN") and the f keyboard shown while
// f is pending ("KxCxF") are drawn whole, scaled to their canvases.
//
// Until the panel has been drawn the normal faces read the normal keyboard's
// pixels in place, and the keys scale them as they paint. From then on a
// worker thread makes, off the event loop, everything at the size it is
// drawn at: the normal faces, the g faces and the f key's lit face each
// scaled to its key exactly as a key would scale its design-size face, and
// both keyboards scaled to their canvases. The first f and g presses so
// cost what later ones cost, and what is kept is a fraction of the
// design-size faces (about 0.7 MB at the first-start scale, against 8 MB).
// The keyboard pictures (9 MB each) are let go once their pieces are out.
//
// A new size is made anew by the worker; meanwhile the canvases and keys
// draw what they have, stretched, so nothing is read from a file on the
// event loop's thread for a new size. A resize is mostly one of a burst (a
// drag of the window's corner): the pictures the worker read for it are kept
// until neither a new size has come nor the work for one ended for
// `resizeHold`, so a burst reads each picture once, and the sizes of a burst
// that come while the worker is at work are merged into the last of them.
//
// The delete-digit keyboards ("KxDxN", "KxDxG": the faces of CLX and minus
// while CLX deletes digits) are read only while that mode is on; their four
// faces stay at design size and are scaled by their keys. A picture that
// cannot be read gives placeholder faces; Forget makes the next request ask
// for it again.
#pragma once

#include <QImage>
#include <QSize>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string_view>

#include "toolkit/background_job.h"

class QObject;
class QTimer;

namespace Gui {

// Reads its pictures through the shared picture cache, on the event loop's
// thread; only Prepare's worker reads on another.
class KeyFaces {
  public:
    KeyFaces();
    ~KeyFaces(); // waits for the worker
    KeyFaces(const KeyFaces&) = delete;
    KeyFaces& operator=(const KeyFaces&) = delete;

    // The face of key index 0..38 when no prefix lights it: at the size
    // asked for last, or at another while the worker is still making that.
    QImage Normal(int index, bool deleteDigit);
    // Its face while g is pending; the f key's while f is pending.
    QImage Lit(int index, bool deleteDigit);
    // What a canvas showing keyboard "KxCxN" or "KxCxF" at `size` device
    // pixels draws, stretched to its area: the keyboard already scaled to
    // that size, or else the whole picture while it is kept, or else the
    // keyboard scaled to an earlier size; only when there is none of these
    // (before the first paint's) is the picture read. Null when it cannot
    // be.
    QImage Keyboard(std::string_view name, QSize size);
    // Drops the placeholder faces, so their pictures are asked for again.
    void Forget();

    // The device sizes things are drawn at.
    struct Sizes {
        QSize normal; // the two keyboard canvases
        QSize f;
        std::array<QSize, 39> keys{}; // by key index
        friend bool operator==(const Sizes&, const Sizes&) = default;
    };
    // Starts making, on a worker thread, whichever is not there yet at
    // `sizes`: the normal faces, both keyboards, the g faces, the f key's
    // lit face and, with `deleteDigit`, the lit faces of CLX and minus.
    // What it made is taken over on the event loop of `context`, which must
    // outlive this object's use of it. While a worker is still at work, the
    // new request follows it (the last one only).
    void Prepare(QObject* context, const Sizes& sizes, bool deleteDigit);
    // Takes over what the worker made, waiting for it if it is still at it.
    void TakeFinishedBatch();
    // Whether a worker is still making something asked for.
    bool Busy() const { return batch_.Held() != nullptr; }
    // Called when TakeFinishedBatch has put new normal faces in place:
    // `sameLook` when they show what the keys drew before (the design-size
    // faces that read the keyboard picture in place, now scaled to the keys
    // as the keys scaled them), so that no key needs drawing again;
    // otherwise they are of a new size. Whoever keeps faces asks for them
    // again.
    std::function<void(bool sameLook)> facesMade;
    // Called when TakeFinishedBatch has put a keyboard scaled anew in place
    // of one of another size: the canvases that drew that one stretched
    // draw again.
    std::function<void()> keyboardsScaled;
    // How long the pictures read for a new size are kept for the next one.
    std::chrono::milliseconds resizeHold{1500};

  private:
    // Where a set's faces come from.
    enum class FacesState {
        None,           // not made yet
        SharingPicture, // design size, reading the keyboard picture in place
        OwnPixels,      // cut or scaled from the picture into pixels of their own
        Placeholders,   // the picture could not be read
    };
    struct FaceSet {
        std::string_view picture;
        std::array<QImage, 39> faces{};
        FacesState state = FacesState::None;
        // The keyboard picture whose pixels the faces read in place, while
        // they are SharingPicture; null otherwise.
        QImage shared{};
        // The keys' sizes the faces were scaled to; none while at design
        // size.
        std::optional<std::array<QSize, 39>> scaledFor{};
    };
    struct FaceBatch;
    struct Request {
        QObject* context;
        Sizes sizes;
        bool deleteDigit;
    };

    QImage DesignFaces(FaceSet& set, int index);
    void Placeholders(FaceSet& set);
    FaceSet& SetOf(std::string_view picture);
    QImage& KeyboardOf(std::string_view picture);
    void ReleaseSpentPicture(std::string_view picture);
    void EndOfResizes();

    FaceSet normal_{"KxCxN"};
    FaceSet lit_{"KxCxG"};
    FaceSet fLit_{"KxCxF"};
    FaceSet deleteNormal_{"KxDxN"};
    FaceSet deleteLit_{"KxDxG"};
    // The keyboards drawn whole, at their canvases' sizes.
    QImage normalKeyboard_;
    QImage fKeyboard_;

    std::optional<Request> next_;
    // The sizes last asked for: another size is a resize.
    std::optional<Sizes> asked_;
    // The keyboard pictures read for the resizes of a burst, by name, kept
    // until the burst ends (`resizeHold` without a new size).
    std::map<std::string_view, QImage> held_;
    std::unique_ptr<QTimer> burstEnd_;
    // Last, so that the worker is waited for before anything else goes.
    BackgroundJob<FaceBatch> batch_;
};

} // namespace Gui
