// resgen: writes every picture and sound of the application into one
// folder, and with --icons the application's icon in the sizes of a desktop
// icon theme (ICON-FOLDER/48x48/apps/q7n-classic.png and so on). Run by the
// build: resgen OUTPUT-FOLDER [FONT-FOLDER] [--icons ICON-FOLDER]
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QSaveFile>

#include <array>
#include <cstdio>

#include "art.h"
#include "pictures/bitmap_file.h"
#include "sounds.h"

namespace {

// Written whole under a new name and then renamed, so an application that
// is reading the picture meanwhile reads the old file whole, never a part
// of the new one.
bool SavePicture(const QDir& folder, const QString& name, const QImage& image) {
    const QString path = folder.filePath(name + QStringLiteral(".bmp"));
    QSaveFile file(path);
    // A null image, or an encoding that gives no bytes, counts as a failure and writes nothing. An
    // uncommitted QSaveFile is discarded, leaving any old file in place.
    const QByteArray bytes = image.isNull() ? QByteArray() : BitmapFile::Encode(image);
    if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
        !file.commit()) {
        std::fprintf(stderr, "resgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool SaveIcon(const QDir& folder, int size, const QImage& image) {
    // For size 48 this gives "48x48/apps", created under the icon folder before the save.
    const QString sizeFolder = QStringLiteral("%1x%1/apps").arg(size);
    const QString path = folder.filePath(sizeFolder + QStringLiteral("/q7n-classic.png"));
    QSaveFile file(path);
    if (!folder.mkpath(sizeFolder) || !file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") ||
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
    // Written in place with truncation rather than through a rename.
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
    QStringList args = QCoreApplication::arguments();
    QString icons;
    // Index 0 is the program, so only a later "--icons" followed by a value is taken. It is
    // removed with its value, leaving only positional arguments.
    if (const qsizetype at = args.indexOf(QStringLiteral("--icons")); at > 0 && at + 1 < args.size()) {
        icons = args[at + 1];
        args.remove(at, 2);
    }
    // args still holds the program name, so 2 or 3 means OUTPUT-FOLDER and an optional
    // FONT-FOLDER. A second "--icons", or one with no value, is rejected here.
    if (args.size() < 2 || args.size() > 3 || args.contains(QStringLiteral("--icons"))) {
        std::fprintf(stderr, "usage: resgen OUTPUT-FOLDER [FONT-FOLDER] [--icons ICON-FOLDER]\n");
        return 2;
    }
    const QString fonts = args.size() == 3 ? args[2] : QStringLiteral("/usr/share/fonts/truetype/dejavu");
    if (!Art::LoadFonts(fonts)) {
        std::fprintf(stderr, "resgen: the DejaVu fonts are missing from %s\n", qPrintable(fonts));
        return 1;
    }
    QDir folder(args[1]);
    // Creates the output folder and any missing parents.
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "resgen: cannot create %s\n", qPrintable(args[1]));
        return 1;
    }

    bool ok = true;
    const std::vector<std::pair<QString, QImage>> glyphs = Art::DrawDisplayGlyphs();
    for (const auto& [name, glyph] : glyphs)
        ok = SavePicture(folder, name, glyph) && ok;
    const QImage frame = Art::DrawDisplayFrame();
    ok = SavePicture(folder, QStringLiteral("DspFrm"), frame) && ok;
    constexpr std::array<std::pair<const char*, Art::Keyboard>, 5> kKeyboards{{
        {"KxCxN", Art::Keyboard::Normal},
        {"KxCxF", Art::Keyboard::FLit},
        {"KxCxG", Art::Keyboard::GLit},
        {"KxDxN", Art::Keyboard::DeleteDigit},
        {"KxDxG", Art::Keyboard::DeleteGLit},
    }};
    // Kept for the icon, which shows the normal keyboard.
    QImage normalKeyboard;
    for (const auto& [name, keyboard] : kKeyboards) {
        const QImage picture = Art::DrawKeyboard(keyboard);
        ok = SavePicture(folder, QString::fromLatin1(name), picture) && ok;
        if (keyboard == Art::Keyboard::Normal)
            normalKeyboard = picture;
    }
    ok = SavePicture(folder, QStringLiteral("buBlack"), Art::DrawToolButton(false)) && ok;
    ok = SavePicture(folder, QStringLiteral("buGreen"), Art::DrawToolButton(true)) && ok;
    for (const Sounds::Sound& sound : Sounds::Synthesize())
        ok = SaveSound(folder, sound) && ok;
    if (!icons.isEmpty()) {
        // Each icon is drawn from the frame, keyboard and glyphs already made above.
        for (int size : {48, 128, 256})
            ok = SaveIcon(QDir(icons), size, Art::DrawIcon(size, frame, normalKeyboard, glyphs)) && ok;
    }
    // 0 when everything was written, 1 when anything failed; bad usage returned 2 earlier.
    return ok ? 0 : 1;
}
