#include "sounds.h"

#include <QDir>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace Gui {

SoundCache::SoundCache(QString folder, QObject* parent) : QObject(parent), folder_(std::move(folder)) {}

QSoundEffect* SoundCache::Get(const std::string& file) {
    if (const auto tried = tried_.find(file); tried != tried_.end())
        return tried->second;
    // Marked as tried before anything can fail.
    QSoundEffect*& kept = tried_[file];
    kept = nullptr;
    ++attempts_;
    const QDir folder(folder_);
    if (folder_.isEmpty() || !folder.exists())
        return nullptr;
    const QFileInfo info(folder.filePath(QString::fromStdString(file)));
    if (!info.isFile() || !info.isReadable())
        return nullptr;
    auto* effect = new QSoundEffect(this);
    effect->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    kept = effect;
    return kept;
}

} // namespace Gui
