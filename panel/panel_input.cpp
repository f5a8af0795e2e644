#include "panel_input.h"

#include <QTimer>

#include "engine/calculator.h"
#include "engine/global_methods.h"
#include "engine/global_variables.h"
#include "engine/key_dispatcher.h"
#include "engine/keyboard.h"
#include "engine/run.h"
#include "engine/settings_vars.h"
#include "panel/help_tags.h"
#include "panel/panel_accessible.h"
#include "toolkit/guarded.h"

namespace Gui {

namespace {

// Counts the handlers on the stack, however they end.
class Depth {
  public:
    explicit Depth(int& depth) : depth_(depth) { ++depth_; }
    ~Depth() { --depth_; }
    Depth(const Depth&) = delete;
    Depth& operator=(const Depth&) = delete;

  private:
    int& depth_;
};

// Reading the clock after every line would cost more than some lines do.
constexpr int kLinesPerClockRead = 64;

bool ValidIndex(int index) {
    return KeyDispatch::CodeOfIndex(index) >= 0;
}

} // namespace

FrontPanelInput::FrontPanelInput(CalcContainer& panel, std::unique_ptr<PanelActions> actions)
    : panel_(panel), actions_(std::move(actions)) {}

void FrontPanelInput::kbdDown(int index) {
    if (!ValidIndex(index)) {
        return;
    }
    // An error alert on its way or open is modal: a key repeated or pressed
    // before it shows goes to it, not to the calculator.
    if (Global_Variables::objSystem->AlertOpen()) {
        pressedAtAlert_.set(static_cast<size_t>(index));
        return;
    }
    pressedAtAlert_.reset(static_cast<size_t>(index));
    const Depth depth(depth_);
    KbdKeyMaster* key = panel_.Key(index);
    const KeyDispatch::Decision decision = KeyDispatch::Decide(key->Code, KeyDispatch::Current());
    PanelAccessible::KeyDecided(decision);
    if (decision.down) {
        key->down = true;
        key->repaint();
    }
    switch (KeyDispatch::Carry(decision)) {
    case KeyDispatch::Effect::None:
        break;
    case KeyDispatch::Effect::Quit:
        actions_->Quit();
        break;
    case KeyDispatch::Effect::Power:
        actions_->SetMenusVisible(!Global_Variables::bOFF);
        break;
    case KeyDispatch::Effect::HelpPage:
    case KeyDispatch::Effect::SettingsWindow: {
        const bool help = decision.seq == "42|41";
        key->down = false;
        key->repaint();
        if (help) {
            actions_->OpenHelpPage();
        } else {
            actions_->ShowSettingsWindow();
        }
        break;
    }
    case KeyDispatch::Effect::Brightness:
        panel_.backFrame()->repaint();
        break;
    }
}

void FrontPanelInput::kbdUp(int index) {
    if (!ValidIndex(index)) {
        return;
    }
    if (pressedAtAlert_.test(static_cast<size_t>(index))) {
        pressedAtAlert_.reset(static_cast<size_t>(index));
        return;
    }
    const Depth depth(depth_);
    KbdKeyMaster* key = panel_.Key(index);
    key->down = false;
    key->update();
    Calculator::ReleaseKey();
}

void FrontPanelInput::RSTimer_Action() {
    const Depth depth(depth_);
    burstCut_ = false;
    linesSinceCheck_ = 0;
    // A continuation waiting in the same turn of the event loop would run
    // its share right after this one: this tick blinks and tests, and leaves
    // the lines to it.
    burstShareMs_ = continuationQueued_ ? 0 : kBurstShareMs;
    burstClock_.start();
    Calculator::RunTick();
    AfterBurst();
}

void FrontPanelInput::PSETimer_Action() {
    const Depth depth(depth_);
    Calculator::PauseEnd();
}

void FrontPanelInput::YieldToEvents() {
    if (++linesSinceCheck_ < kLinesPerClockRead) {
        return;
    }
    linesSinceCheck_ = 0;
    if (burstClock_.elapsed() >= burstShareMs_) {
        burstCut_ = true;
        Calculator::EndBurst();
    }
}

// A burst cut short for the event loop's turn goes on as soon as the loop
// has handled what was waiting, not at the next 100 ms tick.
void FrontPanelInput::AfterBurst() {
    if (!burstCut_ || continuationQueued_ || !Calculator::bPrgRun || Calculator::bPause) {
        return;
    }
    continuationQueued_ = true;
    QTimer::singleShot(0, this, &FrontPanelInput::Continue);
}

void FrontPanelInput::StandStill() {
    still_ = true;
    const Depth depth(depth_);
    if (Calculator::bPrgRun || panel_.RunTimerActive()) {
        // As a key pressed during the run: the run flag cleared (a pause
        // ended and the run stopped at once), then, where no pause was
        // ended, the tick that stops the run, now rather than at the
        // timer's next turn.
        const bool paused = Calculator::bPause;
        if (Calculator::bPrgRun) {
            KeyDispatch::State state = KeyDispatch::Current();
            state.prgRun = true;
            KeyDispatch::Carry(KeyDispatch::Decide(KeyDispatch::CodeOfIndex(0), state));
        }
        if (!paused)
            Calculator::RunTick();
    }
    // An error waiting for the release of a key to be reported, which no
    // release will reach any more, is reported now, as that release would
    // have reported it.
    if (Global_Variables::bError && !Global_Variables::objSystem->AlertOpen())
        Global_Methods::ShowErrorMessage();
}

void FrontPanelInput::Continue() {
    continuationQueued_ = false;
    if (still_)
        return;
    Guarded("fast run", [this] {
        const Depth depth(depth_);
        burstCut_ = false;
        linesSinceCheck_ = 0;
        burstShareMs_ = kBurstShareMs;
        burstClock_.start();
        Calculator::ContinueBurst();
        AfterBurst();
    });
}

void UpdHelpTagKeyEq(CalcContainer& panel) {
    const auto table = Settings_Vars::keyAsciiEquiv;
    if (!table) {
        return;
    }
    const auto tags = HelpTags::ForTable(*table);
    for (int index = 0; index < KeyDispatch::kKeyCount; ++index) {
        if (const auto& tag = tags[static_cast<size_t>(index)]) {
            panel.Key(index)->SetHelpTag(*tag);
        }
    }
}

} // namespace Gui
