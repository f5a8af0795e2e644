// The menu commands: the window's scale, the tape and memory panels, copy,
// paste, reset and undo, the settings and about windows, and the memory
// files; with the accessors of the menus they sit in.
#include "app_events.h"

#include <algorithm>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>

#include "engine/calculator.h"
#include "engine/global_variables.h"
#include "engine/settings_vars.h"
#include "hosted.h"
#include "layout.h"
#include "main_window.h"
#include "menu_bar.h"
#include "panel/clipboard_number.h"
#include "panel/paste_into_x.h"
#include "toolkit/on_screen.h"
#include "undo.h"

namespace Shell {

namespace {

QAction* Entry(const char* name) {
    AppEvents* events = AppEvents::Instance();
    return events != nullptr && events->menuBar() != nullptr
               ? FindEntry(events->menuBar(), QString::fromLatin1(name))
               : nullptr;
}

void RedrawCalc() {
    Global_Variables::objCalc->UpdateDisplay();
}

} // namespace

bool AppEvents::SetScale(double scale, bool centre) {
    Global_Variables::scrScale = scale;
    if (window_) {
        window_->UpdateLayout();
        if (centre) {
            window_->Centre();
        }
    }
    return true;
}

bool AppEvents::_mViewSmall_Action() {
    return SetScale(0.25, true);
}
bool AppEvents::_mViewMedium_Action() {
    return SetScale(0.4, true);
}
bool AppEvents::_mViewLarge_Action() {
    return SetScale(0.5, true);
}

bool AppEvents::_mViewFull_Action() {
    const Layout::Area area = window_ ? window_->AvailableForContent() : Layout::Area{0, 0, 1920, 1080};
    return SetScale(Layout::FittingScale(area, Global_Variables::bWinTape, Global_Variables::bWinMem), true);
}

bool AppEvents::_mViewMinus5_Action() {
    // From the size shown, which is less than the scale where the screen
    // has no room for that: a step down always shows.
    const double shown =
        window_ ? std::min(window_->ShownScale(), Global_Variables::scrScale) : Global_Variables::scrScale;
    return SetScale(Layout::Decreased(shown), false);
}
bool AppEvents::_mViewPlus5_Action() {
    return SetScale(Layout::Increased(Global_Variables::scrScale), false);
}

bool AppEvents::_mViewTape_Action() {
    Global_Variables::bWinTape = !Global_Variables::bWinTape;
    // A tape shown later prints as one shown from the start; hidden, it
    // goes on printing as it did.
    if (Global_Variables::bWinTape && Settings_Vars::bTrace) {
        Global_Variables::bPrint = true;
    }
    if (window_) {
        window_->UpdateLayout();
    }
    return true;
}

bool AppEvents::_mViewMem_Action() {
    Global_Variables::bWinMem = !Global_Variables::bWinMem;
    if (window_) {
        window_->UpdateLayout();
    }
    return true;
}

bool AppEvents::_mEditCopy_Action() {
    // Locale-free: "." and no grouping whatever the display settings say.
    QGuiApplication::clipboard()->setText(Gui::ClipboardText(Calculator::Stk[1]));
    return true;
}

bool AppEvents::_mEditPaste_Action() {
    Gui::PasteIntoX();
    return true;
}

bool AppEvents::_mEditReset_Action() {
    Calculator::InitMemory();
    Calculator::EndOfEditing();
    RedrawCalc();
    return true;
}

bool AppEvents::mEditUndo_Action() {
    if (!Global_Variables::bOFF && UndoRecords::Undo()) {
        RedrawCalc();
    }
    return true;
}

bool AppEvents::_mFileSettings_Action() {
    // As g ON: number entry ends, the lift stays as the last key set it.
    Calculator::EndEntryKeepingLift();
    RedrawCalc();
    hosted_->ShowSettingsWindow();
    return true;
}

bool AppEvents::_mFileAbout_Action() {
    if (!about_) {
        about_ = new WAbout(window_.get());
        // A screen too small for the window at its fixed size: made as small
        // as the room a frame like the calculator's leaves there.
        if (const QScreen* screen = OnScreen::ScreenOf(window_.get())) {
            const Geometry::Size room = OnScreen::Room(screen, OnScreen::FrameOf(window_.get()));
            about_->FitToRoom(QSize(room.width, room.height));
        }
        OnScreen::FitToOwner(about_, window_.get());
    }
    about_->show();
    about_->raise();
    about_->activateWindow();
    return true;
}

bool AppEvents::_mFileSave_Action() {
    hosted_->ShowSaveDialog();
    return true;
}

bool AppEvents::_mFileLoad_Action() {
    // Ends number entry only when a file was loaded.
    hosted_->MemoryLoad();
    RedrawCalc();
    return true;
}

QAction* MenuFile() {
    return Entry("MenuFile");
}
QAction* MenuEdit() {
    return Entry("MenuEdit");
}
QAction* MenuView() {
    return Entry("MenuView");
}
QAction* mViewTape() {
    return Entry("mViewTape");
}
QAction* mViewMem() {
    return Entry("mViewMem");
}

void SetMenusVisible(bool visible) {
    for (QAction* menu : {MenuFile(), MenuEdit(), MenuView()}) {
        if (menu != nullptr) {
            menu->setVisible(visible);
        }
    }
    if (AppEvents* events = AppEvents::Instance()) {
        events->Event_EnableMenuItems();
    }
}

} // namespace Shell
