// Printing on the tape: a row from a key or a program, a full tape told
// once, the newest row kept in view, and the buttons under the list:
// Print, Trace, Copy and Clear.
#include "tape_container.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QTimer>

#include <new>

#include "engine/calculator.h"
#include "engine/global_methods.h"
#include "engine/global_variables.h"
#include "engine/settings_vars.h"
#include "tape_list.h"
#include "tape_load.h"
#include "tape_model.h"
#include "tape_sound.h"
#include "tool_button.h"
#include "toolkit/reader_listens.h"

namespace Gui {

void TapeContainer::PrintKey(const std::string& keys, const std::string& display) {
    if (writing_) {
        // Nothing of the tape moves while its file is written: the row is
        // printed once the writing has ended.
        try {
            printedWhileWriting_.emplace_back(keys, display);
        } catch (const std::bad_alloc&) {
            TellNoMemory();
        }
        return;
    }
    PlaySoundContained(6);
    try {
        if (!model_->Append(keys, display)) {
            TellFull();
            return;
        }
    } catch (const std::bad_alloc&) {
        // Called from a key, a menu or a program run: the row is not added
        // and the user is told, nothing is thrown at the caller.
        TellNoMemory();
        return;
    }
    file_.Printed();
    ScrollToNewest();
}

void TapeContainer::TellNoMemory() {
    if (fullTold_)
        return;
    fullTold_ = true;
    try {
        QTimer::singleShot(0, this, [this] {
            Notify(
                QStringLiteral("There is not enough memory for another row on the paper tape: rows printed "
                               "now are not added to it."));
        });
    } catch (const std::bad_alloc&) {
        fullTold_ = false; // told at the next row, when there may be room
    }
}

void TapeContainer::TellFull() {
    if (fullTold_)
        return;
    fullTold_ = true;
    const TapeFile::Limits& limits = model_->limits();
    const QLocale english(QLocale::English);
    const QString text =
        QStringLiteral("The paper tape is full: it holds at most %1 rows or %2 MiB, the most its file can "
                       "hold. Rows printed from now on are not added to it; Copy puts the tape on the "
                       "clipboard, and Clear empties it.")
            .arg(english.toString(static_cast<qulonglong>(limits.rows)),
                 english.toString(static_cast<double>(limits.bytes) / (1024 * 1024), 'g', 6));
    // Printed from inside a key or a program run: said from the event loop.
    QTimer::singleShot(0, this, [this, text] { Notify(text); });
}

void TapeContainer::ScrollToNewest() {
    if (!lbList_->isVisible()) {
        // A hidden list has no up-to-date scroll range; catch up when shown.
        scrollPending_ = true;
        return;
    }
    lbList_->FollowNewest();
}

void TapeContainer::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (scrollPending_) {
        scrollPending_ = false;
        QTimer::singleShot(0, lbList_, &TapeList::FollowNewest);
    }
}

void TapeContainer::PressLook(buToolMaster* button, int sound) {
    PlaySoundContained(sound);
    button->down = true;
    button->update();
}

void TapeContainer::ShowListToReader(buToolMaster* pressed) {
    if (!ReaderListens::Now() || !pressed->hasFocus())
        return;
    QTimer::singleShot(0, lbList_, [list = lbList_] {
        list->selectRow(list->model()->rowCount() - 1);
        list->setFocus(Qt::OtherFocusReason);
    });
}

bool TapeContainer::buPrintDsp_MouseDown(int, int) {
    PressLook(buPrintDsp_, 6);
    if (Calculator::bPrgMode) {
        PrintKey(Calculator::dspLine, "L");
    } else {
        Calculator::EndEntryKeepingLift();
        PrintKey("X = " + Global_Methods::Display(Calculator::Stk[1]), "L");
    }
    ShowListToReader(buPrintDsp_);
    return true;
}

bool TapeContainer::buTrace_MouseDown(int, int) {
    PressLook(buTrace_, 0);
    Settings_Vars::bTrace = !Settings_Vars::bTrace;
    buTrace_->bSelect = Settings_Vars::bTrace;
    Global_Variables::bPrint = Settings_Vars::bTrace;
    if (ReaderListens::Now()) {
        QAccessible::State checked;
        checked.checked = true;
        QAccessibleStateChangeEvent event(buTrace_, checked);
        ReaderListens::Send(event);
    }
    return true;
}

bool TapeContainer::buCopy_MouseDown(int, int) {
    PressLook(buCopy_, 0);
    QGuiApplication::clipboard()->setText(QString::fromStdString(TapeFile::CopyText(model_->rows())));
    return true;
}

bool TapeContainer::buClear_MouseDown(int, int) {
    // The file is being written from the rows as they stand.
    if (writing_)
        return true;
    PressLook(buClear_, 0);
    const bool hadRows = !model_->rows().empty();
    const bool reading = file_.reading();
    model_->Clear();
    file_.Cleared(hadRows);
    if (reading) {
        // The file's rows would come in after the Clear: they never will.
        load_.reset();
        model_->setReserved(0);
    } else if (file_.where() == TapeFile::FileState::Where::InPart) {
        // The file keeps every row of its own, the cleared ones too.
        model_->setReserved(fileBytes_);
    }
    // A Clear while the file is read is written at once, so the file never
    // holds the rows the user cleared; a failure is tried again, and told,
    // at the quit.
    if (reading) {
        try {
            WriteFile();
        } catch (const std::bad_alloc&) {
        }
    }
    ShowListToReader(buClear_);
    return true;
}

} // namespace Gui
