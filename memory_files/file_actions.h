// The memory file type, the open and save dialogs behind a seam, and the
// guarded reading and atomic writing of memory files.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <string>

class QWidget;

namespace Ftypes {
// The "Memory" file type: what the open and save dialogs list.
inline constexpr const char* kMemoryFilter = "Memory (*.q7n)";
inline constexpr const char* kMemorySuffix = "q7n";
inline constexpr const char* kDefaultName = "Memory.q7n";
} // namespace Ftypes

// The dialogs the memory files ask the user with. The application uses the
// real ones; a test installs its own answers.
class MemoryFileUi {
  public:
    virtual ~MemoryFileUi() = default;
    // The chosen file, or the empty text when the user cancels.
    virtual QString OpenFileName(QWidget* parent) = 0;
    virtual QString SaveFileName(QWidget* parent, const QString& proposed) = 0;
    // A plain message box with one button; returns when it is closed.
    virtual void Message(QWidget* parent, const QString& text) = 0;
};

namespace File_Actions {

MemoryFileUi& Ui();
// nullptr puts the real dialogs back.
void SetUi(MemoryFileUi* ui);

// Far more than any memory file (all groups with the longest numbers take
// well under 100 KiB), and little enough to hold in memory at once.
inline constexpr qint64 kMaxFileBytes = 4 * 1024 * 1024;

// The file's bytes, or why it cannot be read: a folder, a pipe, a device or
// a file over maxBytes is refused before anything is read from it.
struct ReadResult {
    QByteArray bytes;
    std::optional<std::string> error;
};
ReadResult ReadFileBytes(const QString& path, qint64 maxBytes = kMaxFileBytes);

// Writes bytes as the file's whole content through a temporary file that
// replaces it only once complete, so a failed save keeps the previous file.
// Returns why it failed, or nothing.
std::optional<std::string> WriteFileBytes(const QString& path, const QByteArray& bytes);

// The window the memory-file dialogs belong to (OnScreen::Owner): the
// active window, never a pop-up menu, else the calculator's.
QWidget* DialogOwner();

// The error report of the calculator: title and message in a message box
// (also on the tape while printing, and spoken while speech is on).
void ReportError(const std::string& title, const std::string& message);

// The folder the dialogs open in: the folder of the last file saved or
// loaded in this run while it is still a folder that can be listed, else
// DefaultFolder(): the user's documents folder where it exists, else the
// home folder. Never a folder that does not exist.
QString LastFolder();
QString DefaultFolder();
// What the save dialog proposes: "Memory.q7n" in LastFolder(), an absolute path.
QString ProposedSavePath();
// Called once a save or a load has succeeded with the file at path; a
// failed one leaves the folder as it was.
void RememberFolder(const QString& path);

} // namespace File_Actions
