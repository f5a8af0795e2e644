// The eight sounds, each a WAV file of the resource folder ("Click.wav"),
// opened on its first use and kept for the run. Each is tried once per run:
// a sound that is missing or cannot be opened stays silent until the next
// start, and never holds up the key that asked for it. The audio back end
// (see sound_backend.h) is loaded once, by LoadBackend or by the first
// sound; without it every sound is silent.
#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <string>

#include "services/sound_backend.h"
#include "toolkit/resources.h"

namespace Gui {

class SoundCache : public QObject {
    Q_OBJECT
  public:
    // `plugin` is the back end's plug-in file, empty when there is none.
    explicit SoundCache(QString folder, QString plugin = Resources::PluginFile(), QObject* parent = nullptr);
    ~SoundCache() override;
    // The kept sound, the same object at every call, or nullptr once the
    // one attempt has given up.
    SoundEffect* Get(const std::string& file);
    // How many opens were attempted (each file at most once).
    int Attempts() const { return attempts_; }
    // Loads the back end if that was not tried yet; true when it is there.
    bool LoadBackend();
    bool BackendTried() const { return backendTried_; }

  signals:
    // The plug-in file is there but could not be loaded; says why, once.
    // (A plug-in that is not there at all is reported with the start.)
    void backendFailed(const QString& text);

  private:
    QString folder_;
    QString plugin_;
    std::map<std::string, std::unique_ptr<SoundEffect>, std::less<>> tried_;
    int attempts_ = 0;
    SoundBackend* backend_ = nullptr; // owned by its plug-in, loaded for the run
    bool backendTried_ = false;
};

} // namespace Gui
