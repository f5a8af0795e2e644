// The panel's pictures, read by name from the resource folder on first use
// ("d07" is d07.bmp, or else d07.png; a bitmap in the form of BitmapFile is
// read in place, anything else decoded) and kept for the rest of the run,
// or until the one user of a picture that is only cut into pieces lets it
// go. A picture that cannot be read is not kept: the next call reads it
// again, and meanwhile the callers draw a placeholder that shows which
// picture is missing.
#pragma once

#include <QImage>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <string_view>

class QPainter;
class QRectF;

namespace Gui {

class PictureCache {
  public:
    explicit PictureCache(QString folder);
    // The kept picture, the same object at every call; nullptr while the
    // picture cannot be read.
    const QImage* Get(std::string_view name);
    // Drops the kept picture: a pointer Get gave out for it is no longer
    // valid, while a copy of the picture keeps its pixels. The next Get
    // reads the file again.
    void Release(std::string_view name);
    // How many times the picture was read from its file.
    int Reads(std::string_view name) const;
    // The cache of the application's resource folder.
    static PictureCache& Shared();
    // Points the shared cache at another folder, dropping every picture it
    // kept; for tests that run the panel without its pictures.
    static void SetSharedFolder(const QString& folder);

  private:
    QString folder_;
    std::map<std::string, std::unique_ptr<const QImage>, std::less<>> kept_;
    std::map<std::string, int, std::less<>> reads_;
};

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
