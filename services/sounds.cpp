/*
 * Opens each named WAV file from its folder at most once per run, through a back end loaded from a
 * plug-in, and keeps the result in tried_ whether or not it opened. Get records the file, counts
 * the attempt, checks the folder and file, and only then calls LoadBackend, which tries the
 * plug-in once and emits backendFailed when it yields nothing usable.
 */
#include "sounds.h"

#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace Gui {

SoundCache::SoundCache(QString folder, QString plugin, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), plugin_(std::move(plugin)) {}

SoundCache::~SoundCache() = default;

bool SoundCache::LoadBackend() {
    if (!backendTried_) {
        backendTried_ = true;
        if (!plugin_.isEmpty()) {
            QPluginLoader loader(plugin_);
            backend_ = qobject_cast<SoundBackend*>(loader.instance());
            if (backend_ == nullptr) {
                // A library that loaded but is no SoundBackend is told apart from one that failed
                // to load, whose loader error is reported.
                const QString why = loader.isLoaded()
                                        ? QStringLiteral("it is not the calculator's sound plug-in")
                                        : loader.errorString();
                emit backendFailed(QStringLiteral("The sound plug-in \"%1\" could not be loaded (%2), so no "
                                                  "sound plays.")
                                       .arg(QDir::toNativeSeparators(plugin_), why));
            }
        }
    }
    return backend_ != nullptr;
}

SoundEffect* SoundCache::Get(const std::string& file) {
    if (const auto tried = tried_.find(file); tried != tried_.end())
        return tried->second.get();
    // Marked as tried before anything can fail.
    std::unique_ptr<SoundEffect>& kept = tried_[file];
    // Counted even when a check below fails, so each file asked for counts once.
    ++attempts_;
    const QDir folder(folder_);
    if (folder_.isEmpty() || !folder.exists())
        return nullptr;
    const QFileInfo info(folder.filePath(QString::fromStdString(file)));
    if (!info.isFile() || !info.isReadable() || !LoadBackend())
        return nullptr;
    kept = backend_->Open(info.absoluteFilePath());
    return kept.get();
}

} // namespace Gui
