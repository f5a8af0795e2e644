#include "file_actions.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>

#include "engine/calculator.h"
#include "engine/global_methods.h"
#include "engine/global_variables.h"
#include "memory_file_actions.h"
#include "memory_load.h"
#include "wfiledata.h"

namespace {

class DialogUi final : public MemoryFileUi {
  public:
    QString OpenFileName(QWidget* parent) override {
        return QFileDialog::getOpenFileName(parent, QString(), File_Actions::LastFolder(),
                                            QString::fromLatin1(Ftypes::kMemoryFilter));
    }

    QString SaveFileName(QWidget* parent, const QString& proposed) override {
        QFileDialog dialog(parent, QString(), proposed, QString::fromLatin1(Ftypes::kMemoryFilter));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(QString::fromLatin1(Ftypes::kMemorySuffix));
        dialog.selectFile(proposed);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return {};
        }
        return dialog.selectedFiles().constFirst();
    }

    void Message(QWidget* parent, const QString& text) override {
        QMessageBox::information(parent, QString(), text);
    }
};

DialogUi& RealUi() {
    static DialogUi ui;
    return ui;
}

MemoryFileUi* g_ui = nullptr;
QString g_lastFolder;

std::string Native(const QString& path) {
    return QDir::toNativeSeparators(path).toStdString();
}

void Redraw() {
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

ReadResult ReadFileBytes(const QString& path) {
    ReadResult result;
    // Asking before opening: opening a pipe would wait for a writer.
    const QFileInfo info(path);
    if (!info.exists()) {
        result.error = "The file does not exist.";
    } else if (info.isDir()) {
        result.error = "It is a folder, not a file.";
    } else if (!info.isFile()) {
        result.error = "It is not a plain file.";
    } else if (info.size() > kMaxFileBytes) {
        result.error = "It is larger than any memory file.";
    }
    if (result.error) {
        return result;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString().toStdString();
        return result;
    }
    if (file.isSequential()) {
        result.error = "It is not a plain file.";
        return result;
    }
    // The file may have grown since it was measured.
    result.bytes = file.read(kMaxFileBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        result.error = file.errorString().toStdString();
    } else if (result.bytes.size() > kMaxFileBytes) {
        result.error = "It is larger than any memory file.";
    }
    if (result.error) {
        result.bytes.clear();
    }
    return result;
}

std::optional<std::string> WriteFileBytes(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // Unbuffered, so that a short write (a full disk, a file-size limit)
    // shows in write()'s count: a buffer flushed only by commit() can lose
    // its tail while commit() still reports success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return file.errorString().toStdString();
    }
    if (file.write(bytes) != bytes.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        std::string error = file.errorString().toStdString();
        if (file.error() == QFileDevice::NoError) {
            error = "Not all of the file could be written.";
        }
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) {
        return file.errorString().toStdString();
    }
    return std::nullopt;
}

QWidget* DialogOwner() {
    QWidget* window = QApplication::activeWindow();
    // A context menu closes (and may be deleted) right after its action.
    while (window != nullptr && window->windowType() == Qt::Popup) {
        window = window->parentWidget() != nullptr ? window->parentWidget()->window() : nullptr;
    }
    return window;
}

void ReportError(const std::string& title, const std::string& message) {
    Global_Variables::bError = true;
    Global_Variables::errTitle = title;
    Global_Variables::errMsg = message;
    Global_Methods::ShowErrorMessage();
}

QString LastFolder() {
    if (g_lastFolder.isEmpty()) {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        return documents.isEmpty() ? QDir::homePath() : documents;
    }
    return g_lastFolder;
}

void RememberFolder(const QString& path) {
    g_lastFolder = QFileInfo(path).absolutePath();
}

void MemoryLoad() {
    const QString path = Ui().OpenFileName(DialogOwner());
    if (!path.isEmpty()) {
        RememberFolder(path);
        const ReadResult read = ReadFileBytes(path);
        if (read.error) {
            ReportError("File Error", "Can't read the file '" + Native(path) + "'.\n" + *read.error);
        } else {
            const auto outcome = MemoryFile::MemoryLoad(read.bytes, MemoryFile::Capture());
            if (outcome.status == MemoryFile::LoadStatus::Loaded) {
                MemoryFile::Apply(outcome.next, outcome.loaded);
            } else {
                ReportError(outcome.title, outcome.message);
            }
        }
    }
    Redraw();
}

MemoryFile::Groups SavePreset(SaveCaller caller) {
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
    return {};
}

void ShowSaveDialog(SaveCaller caller) {
    WFileData* dialog = WFileData::Instance();
    // A dialog the user minimised would otherwise stay out of sight.
    dialog->setWindowState(dialog->windowState() & ~Qt::WindowMinimized);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->SetTicked(SavePreset(caller));
}

} // namespace File_Actions
