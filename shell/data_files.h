// The data folder and its two state files: reading them with limits,
// keeping a file that could not be used under a new name, saving atomically.
#pragma once

#include <QByteArray>
#include <QString>

namespace DataFiles {

// Larger state files are refused unread: the largest the program writes is
// well under 1 MiB.
inline constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// <generic data location>/OrvaneSoftware/Orvane-Q7N Classic, both levels
// created when missing. Empty (with a reason in error) when it cannot be made.
QString EnsureDataFolder(QString* error);

struct Loaded {
    enum class Status { Absent, Read, Refused };
    Status status = Status::Absent;
    QByteArray bytes;
    QString reason; // why it was refused
};

// Reads a whole file; refuses one that is not a regular file (a folder, a
// pipe), is larger than maxBytes or cannot be opened.
Loaded Load(const QString& path, qint64 maxBytes = kMaxFileBytes);

// Copies a file byte for byte to an unused name in the same folder,
// "Memory (unreadable 2026-12-31 23.59.59).txt"; returns the new name
// (without folder), or an empty text when no copy could be made.
QString KeepCopy(const QString& path);

// Writes the whole text through QSaveFile: either the new text stands in
// the file afterwards or the earlier file is left as it was. On a failure,
// why (a full disk, an I/O error, a folder in the way) goes to *why.
bool Save(const QString& path, const QByteArray& bytes, QString* why = nullptr);

// The text that tells a failed save: its title as the user knows it
// ("Error Saving 'Settings'"), then why, after an empty line.
QString SaveFailure(const QString& title, const QString& why);

} // namespace DataFiles
