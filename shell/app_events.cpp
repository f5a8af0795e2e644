#include "app_events.h"

#include <algorithm>
#include <array>
#include <exception>
#include <new>
#include <string_view>
#include <utility>

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDirIterator>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSessionManager>
#include <QTimer>

#include "about_window.h"
#include "data_files.h"
#include "engine/calculator.h"
#include "engine/global_methods.h"
#include "engine/global_variables.h"
#include "engine/numtext.h"
#include "engine/settings_vars.h"
#include "engine/startup.h"
#include "hosted.h"
#include "key_table/executor_table.h"
#include "layout.h"
#include "main_window.h"
#include "menu_bar.h"
#include "messages.h"
#include "panel/clipboard_number.h"
#include "panel/paste_into_x.h"
#include "pictures/pictures.h"
#include "quit_key.h"
#include "quit_signals.h"
#include "toolkit/resources.h"
#include "undo.h"
#include "when_drawn.h"

namespace Shell {

namespace {

AppEvents* theInstance = nullptr;

struct Binding {
    std::string_view name;
    bool (AppEvents::*handler)();
};

// An entry's position in the menu table; a name not in it does not compile.
consteval size_t At(std::string_view name) {
    const int index = MenuTable::IndexOf(name);
    if (index < 0) {
        throw "not an entry of the menu table";
    }
    return static_cast<size_t>(index);
}

// The items bound to the application's handlers, in binding order. Quit has
// its own path; Undo is bound apart, as no handler of the application
// object is named for it.
constexpr std::array<Binding, 15> kBindings{{
    {"mViewSmall", &AppEvents::_mViewSmall_Action},
    {"mViewMedium", &AppEvents::_mViewMedium_Action},
    {"mViewLarge", &AppEvents::_mViewLarge_Action},
    {"mViewFull", &AppEvents::_mViewFull_Action},
    {"mViewMinus5", &AppEvents::_mViewMinus5_Action},
    {"mViewPlus5", &AppEvents::_mViewPlus5_Action},
    {"mEditPaste", &AppEvents::_mEditPaste_Action},
    {"mViewTape", &AppEvents::_mViewTape_Action},
    {"mEditCopy", &AppEvents::_mEditCopy_Action},
    {"mEditReset", &AppEvents::_mEditReset_Action},
    {"mFileSettings", &AppEvents::_mFileSettings_Action},
    {"mViewMem", &AppEvents::_mViewMem_Action},
    {"mFileAbout", &AppEvents::_mFileAbout_Action},
    {"mFileSave", &AppEvents::_mFileSave_Action},
    {"mFileLoad", &AppEvents::_mFileLoad_Action},
}};
static_assert(std::ranges::all_of(kBindings,
                                  [](const Binding& b) { return MenuTable::IndexOf(b.name) >= 0; }));

bool ClipboardHoldsText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
}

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

AppEvents::AppEvents(std::unique_ptr<Hosted> hosted, Messages& messages)
    : hosted_(std::move(hosted)), messages_(messages), bar_(new QMenuBar) {
    theInstance = this;
    BuildMenus(bar_);
    actions_ = FindEntries(bar_);
    for (const Binding& binding : kBindings) {
        QAction* action = actions_[static_cast<size_t>(MenuTable::IndexOf(binding.name))];
        connect(action, &QAction::triggered, this, [this, handler = binding.handler] {
            (this->*handler)();
            Event_EnableMenuItems();
        });
    }
    connect(actions_[At("mEditUndo")], &QAction::triggered, this, [this] {
        mEditUndo_Action();
        Event_EnableMenuItems();
    });
    connect(actions_[At("mFileQuit")], &QAction::triggered, this, &AppEvents::RequestQuit,
            Qt::QueuedConnection);
    new QuitKey([this] { RequestQuit(); }, this); // Ctrl+Q from every window
    for (QMenu* menu : bar_->findChildren<QMenu*>()) {
        connect(menu, &QMenu::aboutToShow, this, [this] {
            clipboardText_ = ClipboardHoldsText();
            Event_EnableMenuItems();
        });
    }
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &AppEvents::ClipboardChanged);
    // A session manager about to end the session: the state is saved now,
    // in case the session ends without a quit.
    connect(qGuiApp, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { Event_CommitData(); });
    // The session manager's quit arrives as the application's quit event.
    qApp->installEventFilter(this);
    // Whoever ends the event loop, the state is saved first.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &AppEvents::SaveBeforeQuit);
}

AppEvents::~AppEvents() {
    if (theInstance == this) {
        theInstance = nullptr;
    }
    Gui::SetPictureProblemReport(nullptr);
    delete about_;
    // The panels die with the window; the engine must not reach them after.
    Global_Variables::objCalc = &Frontend::NullCalc();
    Global_Variables::objTape = &Frontend::NullTape();
    Global_Variables::objMem = &Frontend::NullMem();
    window_.reset();
    delete bar_; // still ours when no window took it
}

AppEvents* AppEvents::Instance() {
    return theInstance;
}

void AppEvents::Event_Open() {
    // A picture that cannot be drawn is told about once, from the event loop.
    Gui::SetPictureProblemReport([this](const QString& text) { messages_.Tell(text); });
    QString folderError;
    const QString folder = DataFiles::EnsureDataFolder(&folderError);
    Global_Variables::AppFolder = folder.toStdString();
    // Nothing found in the folder is removed. A save killed at the wrong
    // moment can leave its new file under a name of Qt's making
    // ("Memory.txt.AbCdEf"), but no name tells that file from one the user
    // made ("Memory.txt.backup"): a few bytes left over cost less than a
    // user's file lost.

    KeyTable::Install();
    Calculator::StartUp();
    hosted_->CreatePanels();
    if (!folder.isEmpty()) {
        restored_ = StateFiles::Restore(folder);
    } else {
        restored_.notes << folderError + QStringLiteral(" Nothing will be saved when the application quits.");
    }
    Global_Variables::colorDsp = Calculator::DisplayColour(Settings_Vars::iDspBrth);
    Calculator::DisplayX();
    Global_Variables::objCalc->DspNumber(Calculator::dspLine);
    Global_Variables::objCalc->UpdateDisplay();

    window_ = std::make_unique<MainWindow>(*hosted_);
    window_->setMenuBar(bar_);
    connect(window_.get(), &MainWindow::closeRequested, this, &AppEvents::RequestQuit, Qt::QueuedConnection);
    connect(window_.get(), &MainWindow::scaleChanged, this, &AppEvents::Event_EnableMenuItems);
    window_->Open();
    window_->show();
    // No help tag can show before the window has been drawn, and telling
    // whether the tags' font draws the return mark means a search through
    // the fonts: the keys are given their tags once the window is drawn.
    WhenDrawn(window_->Content(), [this] { hosted_->UpdateHelpTags(); });
    // Reading the icon's pictures would delay the first paint; the window
    // manager takes an icon set on a window already shown.
    WhenDrawn(window_->Content(), [] { QGuiApplication::setWindowIcon(WindowIcon()); });
    Global_Variables::bPrint = Settings_Vars::bTrace && Global_Variables::bWinTape;
    clipboardText_ = ClipboardHoldsText();
    Event_EnableMenuItems();

    // What could not be found or used, in one report once the window is up.
    const QStringList notes = Resources::MissingNotes() + restored_.notes;
    if (!notes.isEmpty()) {
        const QString report = notes.join(QStringLiteral("\n\n"));
        QTimer::singleShot(0, this, [this, report] { messages_.Tell(report); });
    }
}

QStringList AppEvents::SaveFiles() {
    // The tape, the largest and the likeliest to fail for want of memory,
    // comes last: whatever becomes of it, the settings and the machine
    // state are saved first. A save that fails in any way, an exception
    // included, costs no other file its save and never stops the quit.
    const QString folder = QString::fromStdString(Global_Variables::AppFolder);
    QStringList failures;
    const auto step = [&failures](QuitSignals::Saving saving, const QString& title, const auto& save) {
        QuitSignals::NoteSaving(saving);
        QString failure;
        try {
            failure = save();
        } catch (const std::bad_alloc&) {
            failure = DataFiles::SaveFailure(title, StateFiles::NoMemory());
        } catch (const std::exception& error) {
            failure = DataFiles::SaveFailure(title, QString::fromUtf8(error.what()));
        }
        if (!failure.isEmpty()) {
            failures << failure;
        }
    };
    const auto noFolder = [](const QString& title) {
        return DataFiles::SaveFailure(title, QStringLiteral("There is no data folder to save it in."));
    };
    const QString settings = QStringLiteral("Error Saving 'Settings'");
    step(QuitSignals::Saving::Settings, settings,
         [&] { return folder.isEmpty() ? noFolder(settings) : StateFiles::SaveSettings(folder, restored_); });
    const QString memory = QStringLiteral("Error Saving 'Memory'");
    step(QuitSignals::Saving::Memory, memory,
         [&] { return folder.isEmpty() ? noFolder(memory) : StateFiles::SaveMemory(folder, restored_); });
    step(QuitSignals::Saving::Tape, QStringLiteral("Error Saving Paper Tape content"),
         [this] { return hosted_->SaveTape(); });
    QuitSignals::NoteSaving(QuitSignals::Saving::Done);
    return failures;
}

QStringList AppEvents::Follow(QuitState::Way way) {
    const QuitState::Step step = QuitState::Decide(quit_, way);
    quit_ = step.next;
    if (step.leavesWindows && theInstance == this) {
        // The tape's check mark finds no menu bar from here on.
        theInstance = nullptr;
    }
    if (step.logsUntold) {
        for (const QString& failure : std::exchange(untold_, {})) {
            messages_.Log(failure);
        }
    }
    QStringList sessionFailures;
    switch (step.saves) {
    case QuitState::Saves::Nothing:
        break;
    case QuitState::Saves::QuitFiles:
        untold_ = SaveFiles();
        TellQuitFailures();
        Follow(QuitState::Way::AllTold);
        break;
    case QuitState::Saves::SessionFiles: {
        // Saving closes the tape, which switches printing off: where it was
        // on, it is switched on again for the rest of the session.
        const bool printing = Global_Variables::bPrint;
        sessionFailures = SaveFiles();
        // The run goes on: a quit later saves from the start.
        QuitSignals::NoteSaving(QuitSignals::Saving::None);
        Global_Variables::bPrint = printing;
        Event_EnableMenuItems();
        for (const QString& failure : sessionFailures) {
            messages_.Log(failure);
        }
        break;
    }
    }
    if (step.endsLoop) {
        if (window_) {
            window_->AllowClose();
        }
        // exit(), not quit(): quit() would first ask every window to close.
        QCoreApplication::exit(0);
    }
    return sessionFailures;
}

void AppEvents::TellQuitFailures() {
    while (!untold_.isEmpty()) {
        if (!QuitState::ShowsBoxes(quit_)) {
            messages_.Log(untold_.takeFirst());
            continue;
        }
        // Told once its box is closed. The process may end while the box
        // is open (the display went away): SaveAtExit then tells the rest.
        messages_.Show(untold_.constFirst());
        if (!untold_.isEmpty()) {
            untold_.removeFirst();
        }
    }
}

void AppEvents::SaveBeforeQuit() {
    Follow(QuitState::Way::LoopEnds);
}

QStringList AppEvents::Event_CommitData() {
    return Follow(QuitState::Way::SessionSave);
}

void AppEvents::RequestQuit() {
    Follow(QuitState::Way::PersonQuits);
}

void AppEvents::RequestQuitFromOutside() {
    Follow(QuitState::Way::OutsideQuits);
}

void AppEvents::SaveAtExit() {
    Follow(QuitState::Way::ProcessExits);
}

bool AppEvents::eventFilter(QObject* watched, QEvent* event) {
    // The program never asks for this event itself: it ends its event loop
    // through RequestQuit.
    if (event->type() == QEvent::Quit && watched == qApp) {
        RequestQuitFromOutside();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void AppEvents::ClipboardChanged() {
    clipboardText_ = ClipboardHoldsText();
    Event_EnableMenuItems();
}

void AppEvents::Event_EnableMenuItems() {
    MenuState::Inputs inputs;
    inputs.on = !Global_Variables::bOFF;
    inputs.undoable = UndoRecords::CanUndo();
    inputs.clipboardText = clipboardText_;
    inputs.winTape = Global_Variables::bWinTape;
    inputs.winMem = Global_Variables::bWinMem;
    inputs.scale = Global_Variables::scrScale;
    ApplyMenuState(actions_, MenuState::Decide(inputs));
}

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
    // Opening the window ends number entry, keeping the lift, and redraws.
    hosted_->ShowSettingsWindow();
    return true;
}

bool AppEvents::_mFileAbout_Action() {
    if (!about_) {
        about_ = new WAbout(window_.get());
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

QIcon WindowIcon() {
    QIcon icon;
    QDirIterator pictures(QStringLiteral(":/icons"), {QStringLiteral("q7n-classic.png")}, QDir::Files,
                          QDirIterator::Subdirectories);
    while (pictures.hasNext()) {
        icon.addFile(pictures.next());
    }
    return icon;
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

void QuitApplication() {
    if (AppEvents* events = AppEvents::Instance()) {
        QTimer::singleShot(0, events, &AppEvents::RequestQuit);
    } else {
        QCoreApplication::quit();
    }
}

void QuitFromOutside() {
    if (AppEvents* events = AppEvents::Instance()) {
        events->RequestQuitFromOutside();
    } else {
        QCoreApplication::exit(0);
    }
}

} // namespace Shell
