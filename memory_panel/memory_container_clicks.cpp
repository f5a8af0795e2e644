// What a click on a row of the memory panel does: the highlight, the row's
// menu, and the item chosen from it, a file action among them.
#include "memory_container.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QTableView>

#include <exception>

#include "engine/calculator.h"
#include "engine/global_variables.h"
#include "memory_design.h"
#include "memory_list_model.h"
#include "memory_menu.h"
#include "panel/clipboard_number.h"
#include "toolkit/on_screen.h"

namespace Gui {

using MemoryEdits::Action;
using MemoryEdits::List;

bool MemoryContainer::lbStk_CellClick(int row, int, int, int) {
    ToggleHighlight(List::Stack, row);
    return true;
}

bool MemoryContainer::lbFin_CellClick(int row, int, int, int) {
    ToggleHighlight(List::Financial, row);
    return true;
}

bool MemoryContainer::lbReg_CellClick(int row, int, int, int) {
    ToggleHighlight(List::Registers, row);
    return true;
}

void MemoryContainer::ToggleHighlight(List list, int row) {
    int& highlighted = highlight_[At(list)];
    if (row == highlighted) {
        // A second click on the highlighted row only takes the highlight
        // away: no menu, no focus change, no refresh.
        highlighted = -1;
        Model(list)->CellsChanged();
        return;
    }
    highlighted = row;
    Model(list)->CellsChanged();
    OpenMenu(list, row);
}

bool MemoryContainer::lbPrg_CellClick(int row, int, int, int) {
    if (row == Calculator::prgLine || row < 0 || row >= Calculator::kProgramLines) {
        return true;
    }
    // The pointer moves before the menu opens, also under a running
    // program, whose next step then comes from the clicked line.
    Calculator::prgLine = row;
    if (Calculator::bPrgMode) {
        Calculator::DisplayPrg();
        Global_Variables::objCalc->DspNumber(Calculator::dspLine);
    }
    MemoryEdits::EndAction();
    Model(List::Program)->CellsChanged();
    OpenMenu(List::Program, row);
    return true;
}

void MemoryContainer::OpenMenu(List list, int row) {
    // A menu opened from the keyboard in the list gives the focus back to
    // the list when it closes; one opened by a click, to the calculator.
    if (hooks_.focusKeyInput && !ListView(list)->hasFocus()) {
        hooks_.focusKeyInput();
    }
    QPointer<MemoryContainer> self(this);
    presenter_->Present(this, MemoryEdits::MenuItems(list, Calculator::prgLine),
                        menuAt_.value_or(QCursor::pos()), [self, list, row](const std::string& itemText) {
                            if (self) {
                                self->Choose(list, row, itemText);
                            }
                        });
}

void MemoryContainer::Choose(List list, int row, const std::string& itemText) {
    // The menu has closed: everything is read from the machine state as it
    // is now, since a running program may have changed it meanwhile.
    try {
        const Action action = MemoryEdits::ActionOf(list, itemText);
        if (action == Action::LoadFile || action == Action::SaveFile) {
            RunFileAction(list, action);
            return;
        }
        std::string pasted;
        if (action == Action::Paste) {
            // A text cut one past the longest number is still refused as
            // too long, without converting megabytes first.
            pasted = QGuiApplication::clipboard()->text().left(Gui::kLongestNumberText + 1).toStdString();
        }
        const MemoryEdits::Outcome outcome = MemoryEdits::RunAction(list, action, row, pasted);
        if (outcome.clipboard) {
            QGuiApplication::clipboard()->setText(QString::fromStdString(*outcome.clipboard));
        }
    } catch (const std::exception& e) {
        ReportFailure(QString::fromUtf8(e.what()));
    } catch (...) {
        ReportFailure(QStringLiteral("Unknown failure"));
    }
}

void MemoryContainer::RunFileAction(List list, Action action) {
    if (action == Action::LoadFile) {
        // Loading replaces what a running program works on. The load ends
        // number entry itself, and only when a file was loaded.
        MemoryEdits::StopRunningProgram();
        files_->MemoryLoad();
        Global_Variables::objCalc->UpdateDisplay();
        return;
    }
    files_->ShowSaveDialog(list);
    MemoryEdits::EndAction();
}

void MemoryContainer::ReportFailure(const QString& text) {
    if (hooks_.reportFailure) {
        hooks_.reportFailure(text);
        return;
    }
    auto* box = new QMessageBox(QMessageBox::Warning, QString(), text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    OnScreen::FitToOwner(box, window());
    box->open();
}

} // namespace Gui
