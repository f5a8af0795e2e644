// resgen: writes every picture and sound of the application into one
// folder. Run by the build: resgen OUTPUT-FOLDER [FONT-FOLDER]
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSaveFile>

#include <array>
#include <cstdio>

#include "art.h"
#include "panel/bitmap_file.h"
#include "sounds.h"

namespace {

// Written whole under a new name and then renamed, so an application that
// is reading the picture meanwhile reads the old file whole, never a part
// of the new one.
bool SavePicture(const QDir& folder, const QString& name, const QImage& image) {
    const QString path = folder.filePath(name + QStringLiteral(".bmp"));
    QSaveFile file(path);
    const QByteArray bytes = image.isNull() ? QByteArray() : BitmapFile::Encode(image);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.commit()) {
        std::fprintf(stderr, "resgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool SaveSound(const QDir& folder, const Sounds::Sound& sound) {
    const QString path = folder.filePath(QString::fromStdString(sound.file));
    const std::string bytes = Sounds::WavBytes(sound.samples);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        std::fprintf(stderr, "resgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2 || args.size() > 3) {
        std::fprintf(stderr, "usage: resgen OUTPUT-FOLDER [FONT-FOLDER]\n");
        return 2;
    }
    const QString fonts = args.size() == 3 ? args[2] : QStringLiteral("/usr/share/fonts/truetype/dejavu");
    if (!Art::LoadFonts(fonts)) {
        std::fprintf(stderr, "resgen: the DejaVu fonts are missing from %s\n", qPrintable(fonts));
        return 1;
    }
    QDir folder(args[1]);
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "resgen: cannot create %s\n", qPrintable(args[1]));
        return 1;
    }

    bool ok = true;
    for (const auto& [name, glyph] : Art::DrawDisplayGlyphs())
        ok = SavePicture(folder, name, glyph) && ok;
    ok = SavePicture(folder, QStringLiteral("DspFrm"), Art::DrawDisplayFrame()) && ok;
    constexpr std::array<std::pair<const char*, Art::Keyboard>, 5> kKeyboards{{
        {"KxCxN", Art::Keyboard::Normal},
        {"KxCxF", Art::Keyboard::FLit},
        {"KxCxG", Art::Keyboard::GLit},
        {"KxDxN", Art::Keyboard::DeleteDigit},
        {"KxDxG", Art::Keyboard::DeleteGLit},
    }};
    for (const auto& [name, keyboard] : kKeyboards)
        ok = SavePicture(folder, QString::fromLatin1(name), Art::DrawKeyboard(keyboard)) && ok;
    ok = SavePicture(folder, QStringLiteral("buBlack"), Art::DrawToolButton(false)) && ok;
    ok = SavePicture(folder, QStringLiteral("buGreen"), Art::DrawToolButton(true)) && ok;
    for (const Sounds::Sound& sound : Sounds::Synthesize())
        ok = SaveSound(folder, sound) && ok;
    return ok ? 0 : 1;
}
