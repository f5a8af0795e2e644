// Where the keys' faces and the keyboards the panel draws whole come from.
// A key's face is its design rectangle of a keyboard picture (whose row 0 is
// the panel's row 440), at one pixel per design unit; the key scales it as
// it paints. The keyboard behind the keys ("KxCxN") and the f keyboard shown
// while f is pending ("KxCxF") are drawn whole, scaled to their canvases.
//
// Once the panel has been drawn, a worker thread makes, off the event loop,
// what the first f and g presses show (the lit faces and the f keyboard), so
// that those presses cost what later ones cost; a face asked for while that
// work is still going waits for it. It also copies the normal faces, which
// until then share the normal keyboard's pixels, and scales both keyboards
// to their canvases. From then on every face is a picture of its own and
// each keyboard drawn whole is kept scaled, so the keyboard pictures (9 MB
// each) are let go and nothing the panel shows depends on their files. A
// canvas given a new size draws its old scaled copy, stretched, until the
// worker has read the picture again and scaled it anew: nothing is read
// from a file on the event loop's thread for a new size.
//
// The delete-digit keyboards ("KxDxN", "KxDxG": the faces of CLX and minus
// while CLX deletes digits) are read only while that mode is on. A picture
// that cannot be read gives placeholder faces; Forget makes the next request
// ask for it again.
#pragma once

#include <QImage>
#include <QSize>

#include <array>
#include <functional>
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
    // What a canvas showing keyboard "KxCxN" or "KxCxF" at `size` device
    // pixels draws, stretched to its area: the keyboard already scaled to
    // that size, or else the whole picture while it is kept, or else the
    // keyboard scaled to an earlier size; only when there is none of these
    // (before the first paint's) is the picture read. Null when it cannot
    // be.
    QImage Keyboard(std::string_view name, QSize size);
    // Drops the placeholder faces, so their pictures are asked for again.
    void Forget();

    // The device sizes of the two keyboard canvases.
    struct Canvases {
        QSize normal;
        QSize f;
    };
    // Starts making, on a worker thread, whichever is not there yet of: the
    // normal faces as pictures of their own, both keyboards scaled to
    // `canvases`, the g faces, the f key's lit face and, with
    // `deleteDigit`, the lit faces of CLX and minus. What it made is taken
    // over on the event loop of `context`, which must outlive this object's
    // use of it. While a worker is still at work, the new request follows it.
    void Prepare(QObject* context, Canvases canvases, bool deleteDigit);
    // Takes over what the worker made, waiting for it if it is still at it.
    void Adopt();
    // Called when Adopt has put copies of their own in place of the normal
    // faces that shared the keyboard picture, cut from that same picture (the
    // same pixels): whoever keeps those faces asks for them again (Normal),
    // so that the picture can go.
    std::function<void()> normalFacesCopied;
    // Called when Adopt has put a keyboard scaled anew in place of one of
    // another size: the canvases that drew that one stretched draw again.
    std::function<void()> keyboardsScaled;

  private:
    struct CopiedFaces {
        std::string_view picture;
        std::array<QImage, 39> faces{};
        bool taken = false;
        bool placeholders = false;
        // The keyboard picture whose pixels the faces read in place; null
        // once they have pixels of their own.
        QImage shared{};
    };
    struct Work;
    struct Request {
        QObject* context;
        Canvases canvases;
        bool deleteDigit;
    };

    QImage Copied(CopiedFaces& copied, int index);
    void Placeholders(CopiedFaces& copied);
    CopiedFaces& FacesOf(std::string_view picture);
    QImage& KeyboardOf(std::string_view picture);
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
