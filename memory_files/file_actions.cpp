/*
 * Connects the memory-file commands to Qt file dialogs and to the disk, and reports failures
 * through the calculator's global error fields. A load runs in a fixed order: the open dialog, a
 * bounded read through GuardedFile, parsing against the captured current state, and only after
 * success applying it, remembering the folder and refreshing the display. Dialogs come from Ui(),
 * which uses the real Qt dialogs unless SetUi installs another MemoryFileUi. The last folder of a
 * successful load seeds later dialogs, with Documents or home as the fallback.
 */
#include "file_actions.h"

#include <QDir>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QMimeType>
#include <QPointer>
#include <QStandardPaths>

#include "engine/calculator.h"
#include "engine/global_methods.h"
#include "engine/global_variables.h"
#include "memory_file_actions.h"
#include "memory_load.h"
#include "toolkit/guarded_file.h"
#include "toolkit/note_box.h"
#include "toolkit/on_screen.h"
#include "wfiledata.h"

namespace {

// Names and icons by the file's name and kind alone. Qt's own provider asks
// the MIME database, which reads the first bytes of every file listed; a
// file whose read never returns (/proc/kmsg) would stall the dialog and the
// whole application with it.
class NameOnlyIconProvider final : public QFileIconProvider {
  public:
    // Folders get the standard icon, so nothing inside a folder is read to find a custom one.
    NameOnlyIconProvider() { setOptions(DontUseCustomDirectoryIcons); }

    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo& info) const override {
        if (info.isRoot()) {
            return icon(Drive);
        }
        if (info.isDir()) {
            return icon(Folder);
        }
        // A theme icon for the type matched by extension, with the generic file icon when the
        // theme has none.
        return QIcon::fromTheme(ByName(info).iconName(), icon(File));
    }

    QString type(const QFileInfo& info) const override {
        if (!info.isFile() || info.isRoot()) {
            return QFileIconProvider::type(info); // folders, drives, links: never a read
        }
        const QMimeType mime = ByName(info);
        // The readable description when the database has one; otherwise the type name itself, such
        // as "text/plain".
        return mime.comment().isEmpty() ? mime.name() : mime.comment();
    }

  private:
    static QMimeType ByName(const QFileInfo& info) {
        // MatchExtension matches on the file name only and never opens the file.
        return QMimeDatabase().mimeTypeForFile(info, QMimeDatabase::MatchExtension);
    }
};

class DialogUi final : public MemoryFileUi {
  public:
    QString OpenFileName(QWidget* parent) override {
        NameOnlyIconProvider icons; // outlives the dialog
        // Allocated on the heap so that its owner can destroy it during exec; Chosen deletes it
        // itself otherwise, before this function returns.
        auto* dialog = new QFileDialog(parent, QString(), File_Actions::LastFolder(),
                                       QString::fromLatin1(Ftypes::kMemoryFilter));
        dialog->setIconProvider(&icons);
        // Set on the dialog as well as on the provider.
        dialog->setOption(QFileDialog::DontUseCustomDirectoryIcons);
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
        return Chosen(dialog, parent);
    }

    QString SaveFileName(QWidget* parent, const QString& proposed) override {
        NameOnlyIconProvider icons;
        auto* dialog =
            new QFileDialog(parent, QString(), proposed, QString::fromLatin1(Ftypes::kMemoryFilter));
        dialog->setIconProvider(&icons);
        dialog->setOption(QFileDialog::DontUseCustomDirectoryIcons);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
        // Added to a typed name that has no suffix of its own.
        dialog->setDefaultSuffix(QString::fromLatin1(Ftypes::kMemorySuffix));
        dialog->selectFile(proposed);
        return Chosen(dialog, parent);
    }

    void Message(QWidget* parent, const QString& text) override {
        NoteBox::ShowUntilClosed(parent, QMessageBox::Information, QString(), text);
    }

  private:
    // Over its owner, within the screen the owner stands on; deleted once
    // answered, or with its owner should that go first.
    static QString Chosen(QFileDialog* dialog, QWidget* owner) {
        // The QPointer becomes null if the dialog is destroyed while exec runs, so the dialog is
        // not used again after its owner took it down.
        QPointer<QFileDialog> guard = dialog;
        OnScreen::FitToOwner(dialog, owner);
        const bool accepted = dialog->exec() == QDialog::Accepted;
        if (guard == nullptr) {
            return {};
        }
        // Read before the delete, which ends the dialog's selection.
        const QStringList chosen = dialog->selectedFiles();
        delete dialog;
        // An empty string on cancel or with nothing selected; callers treat empty as no choice.
        return accepted && !chosen.isEmpty() ? chosen.constFirst() : QString();
    }
};

DialogUi& RealUi() {
    static DialogUi ui;
    return ui;
}

// Null means the real dialogs of RealUi().
MemoryFileUi* g_ui = nullptr;
// Empty until a load succeeds; only RememberFolder sets it.
QString g_lastFolder;

// A folder that exists as a folder (a link to one included) and can be listed.
bool IsListableFolder(const QString& path) {
    const QFileInfo info(path);
    // On a folder, the executable permission is what allows entering and listing it.
    return info.isDir() && info.isReadable() && info.isExecutable();
}

std::string Native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdString();
}

// After a load: the loaded X is a finished number, so entry ends.
void ShowLoaded() {
    Calculator::EndOfEditing();
    Global_Variables::objCalc->UpdateDisplay();
    Global_Variables::objMem->UpdValues();
}

} // namespace

namespace File_Actions {

MemoryFileUi& Ui() {
    return g_ui != nullptr ? *g_ui : RealUi();
}

void SetUi(MemoryFileUi* ui) {
    g_ui = ui;
}

// Only Status::Read fills bytes; every other status leaves an error, with the underlying text
// passed through for open and read failures.
ReadResult ReadFileBytes(const QString& path, qint64 maxBytes) {
    using Status = GuardedFile::ReadResult::Status;
    GuardedFile::ReadResult read = GuardedFile::Read(path, maxBytes);
    ReadResult result;
    switch (read.status) {
    case Status::Read:
        result.bytes = std::move(read.bytes);
        break;
    case Status::Missing:
        result.error = "The file does not exist.";
        break;
    case Status::Folder:
        result.error = "It is a folder, not a file.";
        break;
    case Status::NotRegular:
        result.error = "It is not a plain file.";
        break;
    case Status::TooLarge:
    case Status::GrewTooLarge:
        result.error = "It is larger than any memory file.";
        break;
    case Status::OpenFailed:
    case Status::ReadFailed:
        result.error = read.error.toStdString();
        break;
    }
    return result;
}

std::optional<std::string> WriteFileBytes(const QString& path, const QByteArray& bytes) {
    // Nullopt on success; otherwise the write's own message, converted.
    if (const std::optional<QString> error = GuardedFile::Write(path, bytes)) {
        return error->toStdString();
    }
    return std::nullopt;
}

QWidget* DialogOwner() {
    return OnScreen::Owner();
}

void ReportError(const std::string& title, const std::string& message) {
    // All three fields are set before ShowErrorMessage, which shows them.
    Global_Variables::bError = true;
    Global_Variables::errTitle = title;
    Global_Variables::errMsg = message;
    Global_Methods::ShowErrorMessage();
}

QString DefaultFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Documents when the platform gives one that can be listed; otherwise the home folder.
    return !documents.isEmpty() && IsListableFolder(documents) ? documents : QDir::homePath();
}

QString LastFolder() {
    // A remembered folder that was since removed or made unreadable falls back to the default
    // rather than opening the dialog in a missing place.
    return !g_lastFolder.isEmpty() && IsListableFolder(g_lastFolder) ? g_lastFolder : DefaultFolder();
}

QString ProposedSavePath() {
    // Worked example: with LastFolder() "/home/u/Documents", the proposal is kDefaultName inside
    // that folder as an absolute path.
    return QDir(LastFolder()).absoluteFilePath(QString::fromLatin1(Ftypes::kDefaultName));
}

void RememberFolder(const QString& path) {
    // Keeps the folder of the chosen file, not the file itself.
    g_lastFolder = QFileInfo(path).absolutePath();
}

void MemoryLoad() {
    // A cancel or a refused file changes nothing: a number being typed stays
    // open and the stack lift stays as the last key left it.
    const QString path = Ui().OpenFileName(DialogOwner());
    if (path.isEmpty()) {
        return;
    }
    const ReadResult read = ReadFileBytes(path);
    if (read.error) {
        ReportError("File Error", "Can't read the file '" + Native(path) + "'.\n" + *read.error);
        return;
    }
    // The current state is captured and the file parsed against it; nothing is applied until the
    // status is Loaded, so a failing file leaves the calculator unchanged.
    const auto outcome = MemoryFile::MemoryLoad(read.bytes, MemoryFile::Capture());
    if (outcome.status != MemoryFile::LoadStatus::Loaded) {
        ReportError(outcome.title, outcome.message);
        return;
    }
    // The folder is remembered and the display refreshed only after the state has been applied.
    MemoryFile::Apply(outcome.next, outcome.loaded);
    RememberFolder(path);
    ShowLoaded();
}

MemoryFile::Groups SavePreset(SaveCaller caller) {
    // The file menu ticks every group; each list ticks only its own group.
    switch (caller) {
    case SaveCaller::FileMenu:
        return MemoryFile::Groups::All();
    case SaveCaller::StackList:
        return {.stk = true};
    case SaveCaller::FinancialList:
        return {.fin = true};
    case SaveCaller::RegisterList:
        return {.reg = true};
    case SaveCaller::ProgramList:
        return {.prg = true};
    }
    // A value outside the enum ticks no group.
    return {};
}

void ShowSaveDialog(SaveCaller caller) {
    WFileData* dialog = WFileData::Instance();
    // A dialog the user minimised would otherwise stay out of sight.
    dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    // The preset is applied on each call, after the dialog is shown.
    dialog->SetTicked(SavePreset(caller));
}

} // namespace File_Actions
