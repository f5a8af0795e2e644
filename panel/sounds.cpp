#include "sounds.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace Gui {

namespace {

// Beside the executable, or one folder up (tests and benchmarks run from
// folders of their own inside the build).
SoundBackend* LoadPlugin() {
    const QDir exe(QCoreApplication::applicationDirPath());
    for (const QString& folder : {exe.path(), exe.filePath(QStringLiteral(".."))}) {
        QPluginLoader loader(QDir(folder).filePath(QStringLiteral("q7n_sound")));
        if (auto* backend = qobject_cast<SoundBackend*>(loader.instance()))
            return backend;
    }
    return nullptr;
}

} // namespace

SoundCache::SoundCache(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {}

SoundCache::~SoundCache() = default;

bool SoundCache::LoadBackend() {
    if (!backendTried_) {
        backendTried_ = true;
        backend_ = LoadPlugin();
    }
    return backend_ != nullptr;
}

SoundEffect* SoundCache::Get(const std::string& file) {
    if (const auto tried = tried_.find(file); tried != tried_.end())
        return tried->second.get();
    // Marked as tried before anything can fail.
    std::unique_ptr<SoundEffect>& kept = tried_[file];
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
