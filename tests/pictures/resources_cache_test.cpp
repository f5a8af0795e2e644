// Pictures and sounds from the resource folder: kept once read, a missing
// picture read again at its next use, what is wrong with the pictures told
// once in one message, a sound tried once per run; the error alert queued to
// the event loop; speech through a replaceable sink.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <cstdint>
#include <vector>

#include "pictures/bitmap_file.h"
#include "pictures/pictures.h"
#include "services/sounds.h"
#include "services/system_services.h"

namespace {

void WritePicture(const QString& path, QSize size) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(QColor(10, 20, 30));
    ASSERT_TRUE(image.save(path, "PNG"));
}

void WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A valid 16-bit mono PCM WAV of a few silent samples.
QByteArray SilentWav() {
    const int samples = 64;
    QByteArray wav;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            wav.append(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&](uint16_t v) {
        wav.append(static_cast<char>(v & 0xFF));
        wav.append(static_cast<char>(v >> 8));
    };
    wav.append("RIFF");
    u32(36 + samples * 2);
    wav.append("WAVEfmt ");
    u32(16);
    u16(1);         // PCM
    u16(1);         // mono
    u32(22050);     // sample rate
    u32(22050 * 2); // byte rate
    u16(2);         // block align
    u16(16);        // bits
    wav.append("data");
    u32(samples * 2);
    wav.append(QByteArray(samples * 2, '\0'));
    return wav;
}

TEST(Pictures, KeptOnceReadAndReadAgainWhileMissing) {
    QTemporaryDir folder;
    Gui::PictureCache pictures(folder.path());
    EXPECT_EQ(pictures.Get("d07"), nullptr);
    EXPECT_EQ(pictures.Get("d07"), nullptr);

    WritePicture(folder.filePath("d07.png"), QSize(80, 120));
    const QImage* first = pictures.Get("d07");
    ASSERT_NE(first, nullptr) << "a picture put in place while running is found at the next call";
    EXPECT_EQ(first->size(), QSize(80, 120));
    EXPECT_EQ(pictures.Get("d07"), first) << "the very same picture every time";

    QFile::remove(folder.filePath("d07.png"));
    EXPECT_EQ(pictures.Get("d07"), first) << "a kept picture is never read again";
}

TEST(Pictures, UnreadablePictureIsMissingNotAnError) {
    QTemporaryDir folder;
    WriteBytes(folder.filePath("DspFrm.png"), "not a picture at all");
    Gui::PictureCache pictures(folder.path());
    EXPECT_EQ(pictures.Get("DspFrm"), nullptr);
    Gui::PictureCache nowhere(folder.filePath("no such folder"));
    EXPECT_EQ(nowhere.Get("KxCxN"), nullptr);
}

// The pictures of the resource folder, as the generator names them.
constexpr const char* kAllPictures[] = {
    "d00",    "d01",   "d02",    "d03",    "d04",   "d05",   "d06",   "d07",   "d08",     "d09",
    "dpoint", "dcoma", "dminus", "cBlank", "cE",    "ciu",   "cnu",   "cP",    "cru",     "cuu",
    "cod",    "crd",   "DspFrm", "KxCxN",  "KxCxF", "KxCxG", "KxDxN", "KxDxG", "buBlack", "buGreen"};

// A folder of small good pictures but for a short glyph, a keyboard cut
// inside its header and one that is missing: one message, from the event
// loop, names the three; asking again changes nothing, and the short files
// are known from their size without being read.
TEST(Pictures, WhatIsWrongIsToldOnceInOneMessage) {
    QTemporaryDir folder;
    QImage small(7, 5, QImage::Format_RGB32);
    small.fill(QColor(10, 20, 30));
    const QByteArray good = BitmapFile::Encode(small); // 128 + 140 bytes
    for (const char* name : kAllPictures)
        WriteBytes(folder.filePath(QString::fromLatin1(name) + QStringLiteral(".bmp")), good);
    WriteBytes(folder.filePath("d01.bmp"), good.left(200));
    WriteBytes(folder.filePath("KxCxN.bmp"), good.left(100));
    ASSERT_TRUE(QFile::remove(folder.filePath("cE.bmp")));

    std::vector<QString> shown;
    Gui::SetPictureProblemReport([&](const QString& text) { shown.push_back(text); });
    Gui::PictureCache pictures(folder.path());
    EXPECT_NE(pictures.Get("d00"), nullptr);
    EXPECT_TRUE(shown.empty()) << "never inside the paint that asked";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.empty(); }));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pictures.Get("d01"), nullptr);
        EXPECT_EQ(pictures.Get("KxCxN"), nullptr);
        EXPECT_EQ(pictures.Get("cE"), nullptr);
    }
    Gui::PictureCache nowhere(folder.filePath("gone")); // told about elsewhere
    EXPECT_EQ(nowhere.Get("d00"), nullptr);
    QCoreApplication::processEvents();
    Gui::SetPictureProblemReport(nullptr);

    ASSERT_EQ(shown.size(), size_t{1});
    const QString& text = shown[0];
    EXPECT_TRUE(text.contains("\"d01.bmp\" could not be read (the file ends after 200 of its 268 bytes)."))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\"KxCxN.bmp\" could not be read (the file ends inside its header)."));
    EXPECT_TRUE(text.contains("\"cE.bmp\" could not be read (there is no such file)."));
    EXPECT_FALSE(text.contains("d00.bmp"));
    EXPECT_TRUE(text.contains(QDir::toNativeSeparators(folder.path()))) << "where they were looked for";
    EXPECT_EQ(pictures.Reads("d01"), 0);
    EXPECT_EQ(pictures.Reads("KxCxN"), 0);
}

// A read made ahead is what the first use of its picture takes, in the
// same form: the bands read ahead go to Bands with those very bands, never
// to Get, and a read that failed ahead is told as a failed read is.
TEST(Pictures, ReadsMadeAheadGoToTheirFirstUseAndCountAsOneRead) {
    QTemporaryDir folder;
    QImage picture(12, 3, QImage::Format_RGB32);
    picture.fill(QColor(10, 20, 30));
    const QByteArray good = BitmapFile::Encode(picture);
    WriteBytes(folder.filePath("DspFrm.bmp"), good);
    WriteBytes(folder.filePath("d07.bmp"), good);
    WriteBytes(folder.filePath("d01.bmp"), good.left(150));
    const std::vector<Gui::ColumnBand> bands{{1, 2}, {6, 3}};
    const std::vector<Gui::ColumnBand> otherBands{{0, 4}};

    std::vector<QString> shown;
    Gui::SetPictureProblemReport([&](const QString& text) { shown.push_back(text); });
    Gui::PictureCache pictures(folder.path());
    pictures.ReadAhead({{"d07"}, {"DspFrm", QSize(12, 3), bands}, {"d01"}});
    const QImage* whole = pictures.Get("d07");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->size(), QSize(12, 3));
    EXPECT_EQ(pictures.Reads("d07"), 1);

    EXPECT_EQ(pictures.Bands("DspFrm", QSize(12, 3), otherBands).size(), QSize(4, 3))
        << "other bands: read now";
    EXPECT_EQ(pictures.Bands("DspFrm", QSize(12, 3), bands).size(), QSize(5, 3)) << "the bands read ahead";
    EXPECT_EQ(pictures.Reads("DspFrm"), 2);
    const QImage* frame = pictures.Get("DspFrm");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->size(), QSize(12, 3)) << "whole, not the bands read ahead";

    EXPECT_EQ(pictures.Get("d01"), nullptr);
    EXPECT_EQ(pictures.Reads("d01"), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.empty(); }));
    Gui::SetPictureProblemReport(nullptr);
    EXPECT_TRUE(shown[0].contains("\"d01.bmp\" could not be read")) << shown[0].toStdString();
}

// A picture whose read fails before the look at every file is done is told
// in the same message as what the look finds.
TEST(Pictures, AFailedReadAndTheLookAtEveryFileMakeOneMessage) {
    QTemporaryDir folder;
    QImage small(7, 5, QImage::Format_RGB32);
    small.fill(QColor(10, 20, 30));
    const QByteArray good = BitmapFile::Encode(small);
    for (const char* name : kAllPictures)
        WriteBytes(folder.filePath(QString::fromLatin1(name) + QStringLiteral(".bmp")), good);
    WriteBytes(folder.filePath("d01.bmp"), good.left(200));
    ASSERT_TRUE(QFile::remove(folder.filePath("cE.bmp")));

    std::vector<QString> shown;
    Gui::SetPictureProblemReport([&](const QString& text) { shown.push_back(text); });
    Gui::PictureCache pictures(folder.path());
    EXPECT_EQ(pictures.Get("d01"), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.empty(); }));
    QCoreApplication::processEvents();
    Gui::SetPictureProblemReport(nullptr);
    ASSERT_EQ(shown.size(), size_t{1});
    EXPECT_TRUE(shown[0].contains("\"d01.bmp\"")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains("\"cE.bmp\""));
}

TEST(Pictures, PlaceholdersAreVisible) {
    QImage canvas(300, 200, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter painter(&canvas);
        Gui::PaintMissing(painter, QRectF(0, 0, 300, 200), "KxCxN");
    }
    EXPECT_EQ(qAlpha(canvas.pixel(150, 100)), 255);
    const QImage& frame = Gui::MissingFrame();
    EXPECT_EQ(frame.size(), QSize(2400, 440));
    EXPECT_EQ(qAlpha(frame.pixel(600, 200)), 0) << "the display window lets the display colour through";
    EXPECT_EQ(qAlpha(frame.pixel(600, 20)), 255);
    const QImage face = Gui::MissingKeyFace(30, 185, 370, "KxCxN");
    EXPECT_EQ(face.size(), QSize(185, 370));
}

TEST(Sounds, TriedOncePerRun) {
    QTemporaryDir folder;
    Gui::SoundCache sounds(folder.path());
    EXPECT_EQ(sounds.Get("Glass.wav"), nullptr);
    WriteBytes(folder.filePath("Glass.wav"), SilentWav());
    EXPECT_EQ(sounds.Get("Glass.wav"), nullptr) << "given up until the next start";
    EXPECT_EQ(sounds.Attempts(), 1);

    WriteBytes(folder.filePath("Click.wav"), SilentWav());
    Gui::SoundEffect* click = sounds.Get("Click.wav");
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(sounds.Get("Click.wav"), click) << "the volume set on one call applies to the next";
    EXPECT_EQ(sounds.Attempts(), 2);
    // A sound let go while its file is still being read leaves the back
    // end's reader behind at exit, which the leak check would report.
    ASSERT_TRUE(QTest::qWaitFor([click] { return !click->Loading(); }));
}

TEST(Sounds, MissingFolderSilencesEverySoundWithoutFailing) {
    QTemporaryDir folder;
    Gui::SoundCache sounds(folder.filePath("gone"));
    for (const char* name : {"Click.wav", "ClickUp.wav", "Error.wav", "Glass.wav"})
        EXPECT_EQ(sounds.Get(name), nullptr) << name;
}

class RecordingAlert final : public Gui::AlertDialog {
  public:
    explicit RecordingAlert(std::vector<QString>& shown) : shown_(shown) {}
    void ShowStop(const QString& text) override { shown_.push_back(text); }

  private:
    std::vector<QString>& shown_;
};

class RecordingSpeech final : public Gui::SpeechSink {
  public:
    explicit RecordingSpeech(std::vector<QString>& said) : said_(said) {}
    void Say(const QString& text) override { said_.push_back(text); }

  private:
    std::vector<QString>& said_;
};

TEST(SystemServices, AlertIsQueuedNotShownInsideTheCaller) {
    QTemporaryDir folder;
    Gui::SystemServices services(folder.path());
    std::vector<QString> shown;
    services.SetAlertDialog(std::make_unique<RecordingAlert>(shown));
    services.ShowStopAlert("ERROR: '\xc3\xb7' operation\nDivision by 0.0");
    EXPECT_TRUE(shown.empty()) << "never inside the key release that reports it";
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.size() == size_t{1}; }));
    EXPECT_EQ(shown[0], QString::fromUtf8("ERROR: '\xc3\xb7' operation\nDivision by 0.0"));
}

TEST(SystemServices, SpeechGoesToTheSinkAndSoundsNeverFail) {
    QTemporaryDir folder;
    Gui::SystemServices services(folder.path());
    services.Speak("dropped without a sink");
    std::vector<QString> said;
    services.SetSpeechSink(std::make_unique<RecordingSpeech>(said));
    services.Speak("Plus");
    EXPECT_EQ(said, (std::vector<QString>{"Plus"}));

    services.PlaySound("Click.wav", 100); // missing: silent
    services.PlaySound("Click.wav", 40);
    EXPECT_EQ(services.Sounds().Attempts(), 1);
    WriteBytes(folder.filePath("Error.wav"), SilentWav());
    services.PlaySound("Error.wav", 250); // volume held to 100
    Gui::SoundEffect* error = services.Sounds().Get("Error.wav");
    ASSERT_NE(error, nullptr);
    EXPECT_FLOAT_EQ(error->Volume(), 1.0f);
    // Let the file's read end before the sound goes, as above.
    ASSERT_TRUE(QTest::qWaitFor([error] { return !error->Loading(); }));
}

// The audio back end stays out of the start: it is loaded once the window
// has been drawn, before any sound is asked for.
TEST(SystemServices, SoundBackEndLoadsOnceTheWindowIsDrawn) {
    QTemporaryDir folder;
    Gui::SystemServices services(folder.path());
    QWidget window;
    services.LoadSoundsOnceDrawn(&window);
    QCoreApplication::processEvents();
    EXPECT_FALSE(services.Sounds().BackendTried());
    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return services.Sounds().BackendTried(); }));
    EXPECT_TRUE(services.Sounds().LoadBackend()) << "the plug-in beside the executable";
    EXPECT_EQ(services.Sounds().Attempts(), 0) << "no sound opened by it";
}

} // namespace
