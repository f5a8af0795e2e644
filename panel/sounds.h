// The eight sounds, each a WAV file of the resource folder ("Click.wav"),
// opened on its first use and kept for the run. Each is tried once per run:
// a sound that is missing or cannot be opened stays silent until the next
// start, and never holds up the key that asked for it.
#pragma once

#include <QObject>
#include <QString>

#include <map>
#include <string>

class QSoundEffect;

namespace Gui {

class SoundCache : public QObject {
    Q_OBJECT
  public:
    explicit SoundCache(QString folder, QObject* parent = nullptr);
    // The kept sound, the same object at every call, or nullptr once the
    // one attempt has given up.
    QSoundEffect* Get(const std::string& file);
    // How many opens were attempted (each file at most once).
    int Attempts() const { return attempts_; }

  private:
    QString folder_;
    std::map<std::string, QSoundEffect*, std::less<>> tried_; // owned as children
    int attempts_ = 0;
};

} // namespace Gui
