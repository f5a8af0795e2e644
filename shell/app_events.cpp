#include "app_events.h"

#include <algorithm>
#include <array>
#include <functional>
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
#include "main_window.h"
#include "menu_bar.h"
#include "messages.h"
#include "pictures/pictures.h"
#include "quit_key.h"
#include "quit_saves.h"
#include "toolkit/modal_hold.h"
#include "toolkit/resources.h"
#include "undo.h"
#include "when_drawn.h"

namespace Shell {

namespace {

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

// The items whose handler opens a window (a modal one among them).
constexpr std::array<std::string_view, 3> kOpeners{"mFileSettings", "mFileSave", "mFileLoad"};

bool ClipboardHoldsText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data != nullptr && data->hasText();
}

} // namespace

AppEvents::AppEvents(std::unique_ptr<Hosted> hosted, Messages& messages)
    : hosted_(std::move(hosted)), messages_(messages), bar_(new MainMenuBar) {
    instance_ = this;
    BuildMenus(bar_);
    actions_ = FindEntries(bar_);
    for (const Binding& binding : kBindings) {
        QAction* action = actions_[static_cast<size_t>(MenuTable::IndexOf(binding.name))];
        const auto handle = [this, handler = binding.handler] {
            // Once a quit has begun the machine stands still: an item
            // triggered anyway (a reader's action) does nothing.
            if (Quitting())
                return;
            (this->*handler)();
            Event_EnableMenuItems();
        };
        // An item that opens a window does so from the event loop: the one
        // who triggered it (a screen reader's action, answered through the
        // session bus) has its answer at once, not once a dialog closes.
        const bool opensAWindow = std::ranges::find(kOpeners, binding.name) != kOpeners.end();
        connect(action, &QAction::triggered, this,
                opensAWindow ? std::function<void()>([this, handle] { QTimer::singleShot(0, this, handle); })
                             : std::function<void()>(handle));
    }
    connect(actions_[At("mEditUndo")], &QAction::triggered, this, [this] {
        if (Quitting())
            return;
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
    if (instance_ == this) {
        instance_ = nullptr;
    }
    Gui::SetPictureProblemReport(nullptr);
    // What a quit held back and never opened goes with it.
    ModalHold::Release(false);
    // Windows that outlive this run (the settings window) are as they were.
    for (const QPointer<QWidget>& window : stilled_) {
        if (window) {
            window->setEnabled(true);
        }
    }
    delete about_;
    // The panels die with the window; the engine must not reach them after.
    Global_Variables::objCalc = &Frontend::NullCalc();
    Global_Variables::objTape = &Frontend::NullTape();
    Global_Variables::objMem = &Frontend::NullMem();
    window_.reset();
    delete bar_; // still ours when no window took it
}

AppEvents* AppEvents::Instance() {
    return instance_;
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
    // With no window left to show, the session is saved and the run ends,
    // as when the window system goes away.
    connect(
        window_.get(), &MainWindow::lost, this,
        [this] {
            messages_.Log(
                QStringLiteral("The main window was destroyed by another program: the application quits."));
            RequestQuitFromOutside();
        },
        Qt::QueuedConnection);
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
    if (Quitting()) {
        // Only File > Quit, which brings the saving note's offer forward.
        for (QAction* action : actions_) {
            if (action != nullptr && action != actions_[At("mFileQuit")] &&
                action != actions_[At("MenuFile")])
                action->setEnabled(false);
        }
    }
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

} // namespace Shell
