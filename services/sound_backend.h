// What the sounds need of an audio back end. The back end is a plug-in
// (q7n_sound, found as resources.h says) built on Qt Multimedia, so that neither
// Qt Multimedia nor the audio libraries under it are loaded while the
// application starts: the sounds load it once the window has been drawn,
// or at the first sound if that comes sooner.
#pragma once

#include <QString>
#include <QtPlugin>

#include <memory>

namespace Gui {

// One WAV file, ready to play.
class SoundEffect {
  public:
    virtual ~SoundEffect() = default;
    // 0 (silent) to 1 (full).
    virtual void SetVolume(float volume) = 0;
    virtual float Volume() const = 0;
    // Starts the sound; returns at once.
    virtual void Play() = 0;
    // Whether the file is still being read (on the back end's own thread).
    virtual bool Loading() const = 0;
};

class SoundBackend {
  public:
    virtual ~SoundBackend() = default;
    // The sound of the WAV file at `path` (which exists).
    virtual std::unique_ptr<SoundEffect> Open(const QString& path) = 0;
};

} // namespace Gui

#define Q7N_SOUND_BACKEND_IID "org.orvane.q7n.SoundBackend/1.0"
Q_DECLARE_INTERFACE(Gui::SoundBackend, Q7N_SOUND_BACKEND_IID)
