// q7n_sound: the sounds' back end, Qt Multimedia's QSoundEffect, as a
// plug-in the application loads after its window is drawn.
#include <QAudioDevice>
#include <QMediaDevices>
#include <QObject>
#include <QSoundEffect>
#include <QUrl>

#include <memory>

#include "services/sound_backend.h"

namespace {

class MultimediaEffect final : public Gui::SoundEffect {
  public:
    explicit MultimediaEffect(const QString& path) { effect_.setSource(QUrl::fromLocalFile(path)); }
    void SetVolume(float volume) override { effect_.setVolume(volume); }
    float Volume() const override { return effect_.volume(); }
    void Play() override { effect_.play(); }
    bool Loading() const override { return effect_.status() == QSoundEffect::Loading; }

  private:
    QSoundEffect effect_;
};

} // namespace

class MultimediaSound final : public QObject, public Gui::SoundBackend {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID Q7N_SOUND_BACKEND_IID)
    Q_INTERFACES(Gui::SoundBackend)

  public:
    // Reaches the audio system (the sound server's connection, the device
    // list) as the plug-in loads, which is once the window has been drawn:
    // otherwise the first sound's key would wait for it. No sound file is
    // opened here; each is opened at its first use.
    MultimediaSound() { QMediaDevices::defaultAudioOutput(); }

    std::unique_ptr<Gui::SoundEffect> Open(const QString& path) override {
        return std::make_unique<MultimediaEffect>(path);
    }
};

#include "multimedia_sound.moc"
