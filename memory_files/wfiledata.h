// The data-group dialog: which groups of the machine state go into a memory
// file. Modeless and one at a time; its Ok button writes the file.
#pragma once

#include <QDialog>

#include "memory_format.h"

class QCheckBox;
class QLabel;
class QPushButton;

class WFileData : public QDialog {
    Q_OBJECT

  public:
    // The open dialog, or a new one with every box ticked, shown at once.
    // Every request goes through here, so all reach the same dialog.
    static WFileData* Instance();
    // The open dialog, or nullptr.
    static WFileData* Current();

    QCheckBox* cbRegs() const { return cbRegs_; }
    QCheckBox* cbPrgm() const { return cbPrgm_; }
    QCheckBox* cbStk() const { return cbStk_; }
    QCheckBox* cbFin() const { return cbFin_; }
    QCheckBox* cbPref() const { return cbPref_; }
    QPushButton* buOk() const { return buOk_; }
    QPushButton* buCancel() const { return buCancel_; }

    MemoryFile::Groups Ticked() const;
    // Sets the five boxes in the order stack, financial, registers,
    // program, settings.
    void SetTicked(const MemoryFile::Groups& groups);

    // Writes the ticked groups to a file chosen in the save dialog and
    // closes; with no box ticked it says so and stays open, and after a
    // failed write it reports why and stays open. Cancelling the save
    // dialog closes without a word.
    void buOk_Action();
    void buCancel_Action();

  protected:
    // Every way of closing ends here (Ok, Cancel, Escape, the close button):
    // from then on a new request gets a new dialog, even before this one is
    // deleted.
    void done(int result) override;

  private:
    explicit WFileData(QWidget* parent);
    void CreateControls();

    QCheckBox* cbRegs_ = nullptr;
    QCheckBox* cbPrgm_ = nullptr;
    QCheckBox* cbStk_ = nullptr;
    QCheckBox* cbFin_ = nullptr;
    QCheckBox* cbPref_ = nullptr;
    QLabel* lblTitle_ = nullptr;
    QPushButton* buOk_ = nullptr;
    QPushButton* buCancel_ = nullptr;
};
