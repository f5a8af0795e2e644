// Where the keys' faces come from, and the faces taken so far. A key's face
// is its design rectangle of a keyboard picture (whose row 0 is the panel's
// row 440), at one pixel per design unit; the key scales it as it paints.
//
// Each keyboard picture is decoded at most once per run, and only when a
// face or a canvas first shows it:
//   - "KxCxN" (every normal face) and "KxCxF" (the f key's lit face) are
//     drawn whole by the panel as well, which keeps them for the run: their
//     faces share the picture's pixels instead of copying them;
//   - "KxCxG" (the other lit faces) and "KxDxN" and "KxDxG" (the faces of
//     CLX and minus while CLX deletes digits) are drawn by nothing else:
//     their faces are copied out all at once and the picture is let go.
// A picture that cannot be read gives placeholder faces; Forget makes the
// next request ask for it again.
#pragma once

#include <QImage>

#include <array>
#include <string_view>

namespace Gui {

// Reads its pictures through the shared picture cache.
class KeyFaces {
  public:
    // The face of key index 0..38 when no prefix lights it.
    QImage Normal(int index, bool deleteDigit);
    // Its face while g is pending; the f key's while f is pending.
    QImage Lit(int index, bool deleteDigit);
    // Drops the placeholder faces, so their pictures are asked for again.
    void Forget();

  private:
    struct CopiedFaces {
        std::string_view picture;
        std::array<QImage, 39> faces{};
        bool taken = false;
        bool placeholders = false;
    };
    QImage Shared(std::string_view picture, int index);
    QImage Copied(CopiedFaces& copied, int index);

    CopiedFaces lit_{"KxCxG"};
    CopiedFaces deleteNormal_{"KxDxN"};
    CopiedFaces deleteLit_{"KxDxG"};
};

} // namespace Gui
