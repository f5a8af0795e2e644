#include "wfiledata.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "file_actions.h"
#include "toolkit/fitted_fonts.h"
#include "toolkit/on_screen.h"

namespace {

QPointer<WFileData> g_open;

constexpr int kWidth = 200;
constexpr int kHeight = 270;

struct BoxDesign {
    QCheckBox* WFileData::*box;
    const char* name;
    const char* text;
    int top;
};

QFont SystemFont(int pixels) {
    QFont font = QApplication::font();
    font.setPixelSize(pixels);
    return font;
}

// A line one pixel high across the dialog, in the colour of the dialog's
// texts (black under the toolkit's own palette), so it shows on whatever
// background the desktop's palette gives.
void AddLine(QWidget* parent, const char* name, int top) {
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(QFrame::NoFrame);
    line->setAutoFillBackground(true);
    line->setBackgroundRole(QPalette::WindowText);
    line->setGeometry(0, top, kWidth, 1);
}

} // namespace

WFileData* WFileData::Instance() {
    if (g_open == nullptr) {
        QWidget* owner = File_Actions::DialogOwner();
        g_open = new WFileData(owner);
        OnScreen::FitToOwner(g_open, owner);
        g_open->show();
    }
    return g_open;
}

WFileData* WFileData::Current() {
    return g_open;
}

WFileData::WFileData(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    // Named for what it does, in the title bar and for a screen reader.
    setWindowTitle(QStringLiteral("Save Data"));
    setFixedSize(kWidth, kHeight);
    CreateControls();
}

void WFileData::CreateControls() {
    // Created in this order, which is also the order of the Tab key.
    const BoxDesign boxes[] = {
        {&WFileData::cbRegs_, "cbRegs", "Storage Registers", 100},
        {&WFileData::cbPrgm_, "cbPrgm", "Program Memory", 140},
        {&WFileData::cbStk_, "cbStk", "Stack Registers", 40},
        {&WFileData::cbFin_, "cbFin", "Financial Registers", 70},
        {&WFileData::cbPref_, "cbPref", "Settings Data", 180},
    };
    for (const BoxDesign& design : boxes) {
        auto* box = new QCheckBox(QString::fromLatin1(design.text), this);
        box->setObjectName(QString::fromLatin1(design.name));
        box->setFont(SystemFont(14));
        box->setGeometry(30, design.top, 150, 20);
        box->setChecked(true);
        this->*design.box = box;
    }

    lblTitle_ = new QLabel(QStringLiteral("Select the data to Save"), this);
    lblTitle_->setObjectName(QStringLiteral("lblTitle"));
    lblTitle_->setFont(SystemFont(16));
    lblTitle_->setAlignment(Qt::AlignCenter);
    // The palette's text colour on the palette's window: black on the
    // toolkit's own grey, and readable under a dark or high-contrast theme.
    lblTitle_->setGeometry(0, 0, kWidth, 30);
    AddLine(this, "Line4", 30);

    buOk_ = new QPushButton(QStringLiteral("Ok"), this);
    buOk_->setObjectName(QStringLiteral("buOk"));
    buOk_->setGeometry(110, 230, 80, 20);
    buOk_->setDefault(true);
    buCancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    buCancel_->setObjectName(QStringLiteral("buCancel"));
    buCancel_->setGeometry(10, 230, 80, 20);
    buCancel_->setAutoDefault(false);

    AddLine(this, "Line1", 130);
    AddLine(this, "Line2", 170);
    AddLine(this, "Line3", 210);

    // The dialog keeps its size: a larger desktop font is brought down to
    // each text's box.
    FittedFonts::FitLabels({lblTitle_});
    FittedFonts::FitButtons({cbStk_, cbFin_, cbRegs_, cbPrgm_, cbPref_});
    FittedFonts::FitButtons({buOk_, buCancel_});

    connect(buOk_, &QPushButton::clicked, this, &WFileData::buOk_Action);
    connect(buCancel_, &QPushButton::clicked, this, &WFileData::buCancel_Action);
}

MemoryFile::Groups WFileData::Ticked() const {
    return {cbStk_->isChecked(), cbFin_->isChecked(), cbRegs_->isChecked(), cbPrgm_->isChecked(),
            cbPref_->isChecked()};
}

void WFileData::SetTicked(const MemoryFile::Groups& groups) {
    cbStk_->setChecked(groups.stk);
    cbFin_->setChecked(groups.fin);
    cbRegs_->setChecked(groups.reg);
    cbPrgm_->setChecked(groups.prg);
    cbPref_->setChecked(groups.sett);
}

void WFileData::buOk_Action() {
    const MemoryFile::Groups groups = Ticked();
    if (!groups.Any()) {
        File_Actions::Ui().Message(this, QStringLiteral("At least One data type should be selected"));
        return;
    }
    // The text is complete before any file is touched.
    const std::string text = MemoryFile::WriteMemory(MemoryFile::Capture(), groups);
    const QString path = File_Actions::Ui().SaveFileName(this, File_Actions::ProposedSavePath());
    if (path.isEmpty()) {
        close();
        return;
    }
    const auto error =
        File_Actions::WriteFileBytes(path, QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    if (error) {
        File_Actions::ReportError("File Error", "Can't save the file '" +
                                                    QDir::toNativeSeparators(path).toStdString() + "'.\n" +
                                                    *error);
        return;
    }
    File_Actions::RememberFolder(path);
    close();
}

void WFileData::done(int result) {
    if (g_open == this) {
        g_open = nullptr;
    }
    QDialog::done(result);
}

void WFileData::buCancel_Action() {
    close();
}
