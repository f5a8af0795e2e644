#include "stand_ins.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "app.h"
#include "app_events.h"
#include "engine/calculator.h"
#include "engine/frontend.h"
#include "engine/global_methods.h"
#include "engine/global_variables.h"
#include "engine/key_dispatcher.h"
#include "engine/typed_keys.h"
#include "memory_panel/memory_container.h"

namespace Shell {

namespace {

// The front panel until it lands: the display text on the panel's colour.
class StandInCalc final : public QLabel, public ::CalcContainer {
  public:
    StandInCalc() {
        setAlignment(Qt::AlignCenter);
        setAutoFillBackground(true);
        setStyleSheet(
            QStringLiteral("background: rgb(40, 40, 40); color: rgb(210, 230, 180); font-size: 28px;"));
    }
    void DspNumber(const std::string& text) override { setText(QString::fromStdString(text)); }
    void SetDisplayVisible(bool) override {}
    void UpdateDisplay() override {
        DspNumber(Calculator::dspLine);
        // As the front panel does: every redraw while the calculator is on
        // refreshes the memory panel while it is shown.
        if (Global_Variables::bWinMem && !Global_Variables::bOFF) {
            Global_Variables::objMem->UpdValues();
        }
    }
    void StartRunTimer() override {}
    void StopRunTimer() override {}
    void StartPauseTimer() override {}
    void StopPauseTimer() override {}
};

class StandInPanel final : public QLabel {
  public:
    explicit StandInPanel(const QString& caption) : QLabel(caption) {
        setAlignment(Qt::AlignCenter);
        setStyleSheet(QStringLiteral("background: rgb(70, 70, 70); color: white;"));
    }
};

// Typed characters as key presses, without drawing keys: enough for the
// calculator to be worked from the keyboard until the real capture lands.
class StandInCapture final : public QWidget {
  public:
    StandInCapture() { setFocusPolicy(Qt::StrongFocus); }

  protected:
    bool focusNextPrevChild(bool) override { return false; } // Tab is a key
    void keyPressEvent(QKeyEvent* event) override {
        const std::optional<int64_t> index = TypedKeys::KeyDown(Code(event));
        if (index) {
            const KeyDispatch::Effect effect = KeyDispatch::PressCode(KeyDispatch::CodeOfIndex(*index));
            if (effect == KeyDispatch::Effect::Quit) {
                QuitApplication();
            } else if (effect == KeyDispatch::Effect::Power) {
                FollowPower();
            }
        }
        event->accept();
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        if (event->isAutoRepeat()) {
            return;
        }
        TypedKeys::KeyUp(Code(event));
        Global_Variables::objCalc->UpdateDisplay();
        if (Global_Variables::bError) {
            Global_Methods::ShowErrorMessage();
        }
        event->accept();
    }

  private:
    static int64_t Code(const QKeyEvent* event) {
        const QString text = event->text();
        return text.isEmpty() ? -1 : text.at(0).unicode();
    }
};

} // namespace

struct StandIns::Parts {
    StandInCalc* calc = nullptr;
    StandInPanel* tape = nullptr;
    QPointer<Gui::MemoryContainer> mem;
    StandInCapture* capture = nullptr;
};

StandIns::StandIns() : parts_(std::make_unique<Parts>()) {}

StandIns::~StandIns() {
    if (Global_Variables::objCalc == parts_->calc) {
        Global_Variables::objCalc = &Frontend::NullCalc();
    }
    // The main window owns the memory panel once it has embedded it; one
    // that was never embedded goes here (and uninstalls itself).
    if (parts_->mem != nullptr && parts_->mem->parent() == nullptr) {
        delete parts_->mem;
    }
}

void StandIns::CreatePanels() {
    if (parts_->calc != nullptr) {
        return;
    }
    // Parented to the main window when it embeds them.
    parts_->calc = new StandInCalc;
    parts_->tape = new StandInPanel(QStringLiteral("Paper Tape"));
    parts_->mem = Gui::MemoryContainer::getInstance();
    parts_->capture = new StandInCapture;
    Global_Variables::objCalc = parts_->calc;
    Global_Variables::objMem = parts_->mem;
    QPointer<StandInCapture> capture(parts_->capture);
    parts_->mem->SetHooks({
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
        [](const QString& message) {
            if (auto* app = qobject_cast<App*>(QCoreApplication::instance())) {
                app->Event_UnhandledException(QStringLiteral("Memory panel"), message);
            } else {
                qWarning("Memory panel: %s", qUtf8Printable(message));
            }
        },
    });
}

void StandIns::OpenPanels() {
    parts_->mem->Event_Open();
}

void StandIns::MemoryPanelResized() {
    parts_->mem->UpdLayout();
}

QWidget* StandIns::CalcPanel() {
    return parts_->calc;
}
QWidget* StandIns::TapePanel() {
    return parts_->tape;
}
QWidget* StandIns::MemoryPanel() {
    return parts_->mem;
}
QWidget* StandIns::KeyCapture() {
    return parts_->capture;
}

} // namespace Shell
