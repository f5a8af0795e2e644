// Where the keys' faces and the keyboards the panel draws whole come from.
// A key's face is its design rectangle of a keyboard picture (whose row 0 is
// the panel's row 440), at one pixel per design unit; the key scales it as
// it paints. The keyboard behind the keys ("KxCxN") and the f keyboard shown
// while f is pending ("KxCxF") are drawn whole, scaled to their canvases.
//
// Each face is a picture of its own, copied out of its keyboard, and each
// keyboard drawn whole is kept scaled to its canvas: once its faces are out
// and its canvas is drawn, a keyboard picture (9 MB) is let go, and nothing
// the panel shows depends on its file any more. A canvas given a new size
// reads its keyboard again.
//
// What the first f and g presses show (the lit faces and the f keyboard) is
// prepared on a worker thread once the panel has been drawn, so those
// presses cost what later ones cost; a face asked for while that work is
// still going waits for it. The delete-digit keyboards ("KxDxN", "KxDxG":
// the faces of CLX and minus while CLX deletes digits) are read only while
// that mode is on. A picture that cannot be read gives placeholder faces;
// Forget makes the next request ask for it again.
#pragma once

#include <QImage>
#include <QSize>

#include <array>
#include <memory>
#include <optional>
#include <string_view>

class QObject;
class QThread;

namespace Gui {

// Reads its pictures through the shared picture cache, on the event loop's
// thread; only Prepare's worker reads on another.
class KeyFaces {
  public:
    KeyFaces();
    ~KeyFaces(); // waits for the worker
    KeyFaces(const KeyFaces&) = delete;
    KeyFaces& operator=(const KeyFaces&) = delete;

    // The face of key index 0..38 when no prefix lights it.
    QImage Normal(int index, bool deleteDigit);
    // Its face while g is pending; the f key's while f is pending.
    QImage Lit(int index, bool deleteDigit);
    // Keyboard "KxCxN" or "KxCxF" scaled to `size` device pixels, as its
    // canvas draws it; null while the picture cannot be read.
    QImage Keyboard(std::string_view name, QSize size);
    // Drops the placeholder faces, so their pictures are asked for again.
    void Forget();

    // Starts making, on a worker thread, whichever is not there yet of: the
    // g faces, the f key's lit face, the f keyboard at `fKeyboardSize` and,
    // with `deleteDigit`, the lit faces of CLX and minus. What it made is
    // taken over on the event loop of `context` (which must outlive this
    // object's use of it). While a worker is still at work, the new request
    // follows it.
    void Prepare(QObject* context, QSize fKeyboardSize, bool deleteDigit);
    // Takes over what the worker made, waiting for it if it is still at it.
    void Adopt();

  private:
    struct CopiedFaces {
        std::string_view picture;
        std::array<QImage, 39> faces{};
        bool taken = false;
        bool placeholders = false;
    };
    struct Work;
    struct Request {
        QObject* context;
        QSize fKeyboardSize;
        bool deleteDigit;
    };

    QImage Copied(CopiedFaces& copied, int index);
    CopiedFaces& FacesOf(std::string_view picture);
    void LetGo(std::string_view picture);

    CopiedFaces normal_{"KxCxN"};
    CopiedFaces lit_{"KxCxG"};
    CopiedFaces fLit_{"KxCxF"};
    CopiedFaces deleteNormal_{"KxDxN"};
    CopiedFaces deleteLit_{"KxDxG"};
    // The keyboards drawn whole, at their canvases' sizes.
    QImage normalKeyboard_;
    QImage fKeyboard_;

    std::unique_ptr<QThread> worker_;
    std::shared_ptr<Work> work_;
    int generation_ = 0;
    std::optional<Request> next_;
};

} // namespace Gui
