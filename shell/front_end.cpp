#include "front_end.h"

#include <QAction>
#include <QCoreApplication>
#include <QPointer>

#include "app.h"
#include "app_events.h"
#include "engine/frontend.h"
#include "engine/global_variables.h"
#include "main_window.h"
#include "memory_files/memory_file_actions.h"
#include "memory_panel/memory_container.h"
#include "panel/calc_container.h"
#include "panel/panel_accessible.h"
#include "panel/panel_actions.h"
#include "panel/panel_input.h"
#include "settings/panel_settings_host.h"
#include "settings/settings_window.h"
#include "shell/keyboard_capture.h"
#include "tape/tape_container.h"
#include "toolkit/on_screen.h"
#include "when_drawn.h"

namespace Shell {

namespace {

// What the front panel's keys ask of the application: the help page, the
// settings window, the menus while the calculator is off, the quit.
class ShellPanelActions final : public Gui::PanelActions {
  public:
    explicit ShellPanelActions(Hosted& hosted) : hosted_(hosted) {}
    void OpenHelpPage() override { browser_.OpenHelpPage(); }
    void ShowSettingsWindow() override { hosted_.ShowSettingsWindow(); }
    void SetMenusVisible(bool visible) override { Shell::SetMenusVisible(visible); }
    void Quit() override { QuitApplication(); }

  private:
    Hosted& hosted_;
    Gui::DefaultPanelActions browser_;
};

} // namespace

struct FrontEnd::Panels {
    // The main window owns the panels once it has embedded them.
    QPointer<Gui::CalcContainer> calc;
    QPointer<Gui::TapeContainer> tape;
    QPointer<Gui::MemoryContainer> mem;
    QPointer<KeyboardCapture> capture;
    // Where the tape and memory panels go; null until the window says.
    QPointer<QWidget> host;
    // What the settings window changes on the panel and the main window.
    std::unique_ptr<Gui::PanelSettingsHost> settingsHost;
};

FrontEnd::FrontEnd() : panels_(std::make_unique<Panels>()) {}

FrontEnd::~FrontEnd() {
    if (panels_->settingsHost != nullptr) {
        Gui::SetSettingsHost(nullptr);
    }
    if (Global_Variables::objCalc == panels_->calc) {
        Global_Variables::objCalc = &Frontend::NullCalc();
    }
    if (Global_Variables::objTape == panels_->tape) {
        Global_Variables::objTape = &Frontend::NullTape();
    }
    if (Global_Variables::objMem == panels_->mem) {
        Global_Variables::objMem = &Frontend::NullMem();
    }
    // Panels never embedded (a start-up that stopped early) go here.
    for (QWidget* part :
         std::initializer_list<QWidget*>{panels_->calc, panels_->tape, panels_->mem, panels_->capture}) {
        if (part != nullptr && part->parent() == nullptr) {
            delete part;
        }
    }
}

void FrontEnd::CreatePanels() {
    if (panels_->calc != nullptr) {
        return;
    }
    panels_->calc = Gui::CalcContainer::getInstance();
    panels_->calc->SetInput(
        std::make_unique<Gui::FrontPanelInput>(*panels_->calc, std::make_unique<ShellPanelActions>(*this)));
    panels_->capture = new KeyboardCapture;
    Gui::PanelAccessible::ReadsDisplay(panels_->capture);
    panels_->capture->setAccessibleDescription(
        QStringLiteral("Typed keys press the calculator's keys. F6 moves to the paper tape and the memory "
                       "panel, Escape comes back; the Menu key opens the display's menu."));
    QObject::connect(panels_->capture, &KeyboardCapture::keyDown, panels_->calc,
                     &Gui::CalcContainer::kbdDown);
    QObject::connect(panels_->capture, &KeyboardCapture::keyUp, panels_->calc, &Gui::CalcContainer::kbdUp);
    Global_Variables::objCalc = panels_->calc;
    // After Defaults the panels shown and the menus' check marks follow the
    // reset flags at once.
    panels_->settingsHost = std::make_unique<Gui::PanelSettingsHost>(*panels_->calc, [] {
        if (AppEvents* app = AppEvents::Instance()) {
            if (MainWindow* window = app->mainWindow()) {
                window->UpdateLayout();
            }
            app->Event_EnableMenuItems();
        }
    });
    Gui::SetSettingsHost(panels_->settingsHost.get());
}

QWidget* FrontEnd::TapePanel() {
    if (panels_->tape == nullptr) {
        panels_->tape = Gui::TapeContainer::getInstance();
        panels_->tape->setViewCheckHook([](bool checked) {
            if (QAction* item = mViewTape()) {
                item->setChecked(checked);
            }
        });
        Global_Variables::objTape = panels_->tape;
        OpenTape();
    }
    return panels_->tape;
}

QWidget* FrontEnd::MemoryPanel() {
    if (panels_->mem == nullptr) {
        panels_->mem = Gui::MemoryContainer::getInstance();
        QPointer<KeyboardCapture> capture = panels_->capture;
        panels_->mem->SetHooks({
            [capture] {
                if (capture) {
                    capture->setFocus();
                }
            },
            [](bool checked) {
                if (QAction* item = mViewMem()) {
                    item->setChecked(checked);
                }
            },
            // A failed list action is shown like anything else that escapes a handler.
            [](const QString& message) {
                if (auto* app = qobject_cast<App*>(QCoreApplication::instance())) {
                    app->Event_UnhandledException(QStringLiteral("Memory panel"), message);
                } else {
                    qWarning("Memory panel: %s", qUtf8Printable(message));
                }
            },
        });
        Global_Variables::objMem = panels_->mem;
        OpenMemory();
    }
    return panels_->mem;
}

bool FrontEnd::TapePanelMade() const {
    return panels_->tape != nullptr;
}

bool FrontEnd::MemoryPanelMade() const {
    return panels_->mem != nullptr;
}

void FrontEnd::OpenPanels(QWidget* host) {
    panels_->host = host;
    OpenTape();
    OpenMemory();
    WhenDrawn(host, [this] { TapePanel(); });
}

void FrontEnd::OpenTape() {
    Gui::TapeContainer* tape = panels_->tape;
    if (tape == nullptr || panels_->host == nullptr || tape->parent() == panels_->host) {
        return;
    }
    tape->setParent(panels_->host);
    // Printing is the start's to set, from trace mode and whether the tape
    // is shown, and nothing else sets it before the tape is there: a tape
    // opened after the start leaves it as the start left it.
    const bool print = Global_Variables::bPrint;
    tape->Event_Open();
    Global_Variables::bPrint = print;
    // The check mark the opening set follows the panel flag again.
    if (AppEvents* app = AppEvents::Instance()) {
        app->Event_EnableMenuItems();
    }
}

void FrontEnd::OpenMemory() {
    Gui::MemoryContainer* mem = panels_->mem;
    if (mem == nullptr || panels_->host == nullptr || mem->parent() == panels_->host) {
        return;
    }
    mem->setParent(panels_->host);
    mem->Event_Open();
    if (AppEvents* app = AppEvents::Instance()) {
        app->Event_EnableMenuItems();
    }
}

void FrontEnd::ShowSettingsWindow() {
    AppEvents* app = AppEvents::Instance();
    QWidget* main = app != nullptr ? app->mainWindow() : nullptr;
    QWidget* window = Gui::ShowSettingsWindow(main);
    // An open window left on no screen (its screen has gone) comes to the
    // calculator's.
    if (OnScreen::StandsOn(window) == nullptr) {
        OnScreen::BringBack(window, OnScreen::ScreenOf(main));
    }
}

void FrontEnd::ShowSaveDialog() {
    File_Actions::ShowSaveDialog(File_Actions::SaveCaller::FileMenu);
}

void FrontEnd::MemoryLoad() {
    File_Actions::MemoryLoad();
}

void FrontEnd::CalcPanelResized(double scale) {
    panels_->calc->UpdateLayout(scale);
}

void FrontEnd::MemoryPanelResized() {
    if (panels_->mem != nullptr) {
        panels_->mem->UpdLayout();
    }
}

void FrontEnd::UpdateHelpTags() {
    Gui::UpdHelpTagKeyEq(*panels_->calc);
}

void FrontEnd::OpenDisplayMenu() {
    Gui::CalcContainer* calc = panels_->calc;
    if (calc == nullptr || !calc->Display()->isVisible()) {
        return; // the calculator is off
    }
    // Under the display's left part, where a click would open it.
    const QWidget* display = calc->Display();
    calc->Display_MouseDown(display->mapToGlobal(QPoint(display->width() / 8, display->height())));
}

void FrontEnd::StandStill() {
    if (panels_->calc != nullptr) {
        panels_->calc->StandStill();
    }
    // Its edits would change the registers behind the quit's back.
    if (panels_->mem != nullptr) {
        panels_->mem->setEnabled(false);
    }
    // The keyboard no longer reaches the calculator, and the focus may go
    // to the saving note's offer without being called back.
    if (panels_->capture != nullptr) {
        panels_->capture->setEnabled(false);
    }
}

SaveProgress::Halves FrontEnd::TapeSave(std::function<void()> waits) {
    // A tape never made never read its file: there is nothing to write.
    return panels_->tape != nullptr ? panels_->tape->BeginClose(std::move(waits)) : SaveProgress::Halves{};
}

QWidget* FrontEnd::CalcPanel() {
    return panels_->calc;
}
QWidget* FrontEnd::KeyCapture() {
    return panels_->capture;
}

} // namespace Shell
