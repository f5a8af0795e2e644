// The front panel's input: key presses and releases through the prefix
// state machine, the keys that act at once, and program runs on the panel's
// run and pause timers, with fast-mode bursts that hand the event loop its
// turn without ever running a tick inside another.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <bitset>
#include <memory>

#include "engine/key_dispatcher.h"
#include "panel/calc_container.h"
#include "panel/panel_actions.h"

namespace Gui {

class FrontPanelInput final : public QObject, public PanelInput {
    Q_OBJECT
  public:
    FrontPanelInput(CalcContainer& panel, std::unique_ptr<PanelActions> actions);

    void kbdDown(int index) override;
    void kbdUp(int index) override;
    void RSTimer_Action() override;
    void PSETimer_Action() override;
    void YieldToEvents() override;
    // A program running stops as a key press stops it, its last tick at
    // once, and an error waiting for a key's release is reported; a
    // fast-mode burst waiting to go on does not go on.
    void StandStill() override;

    // Whether one of the handlers above is running (an alert or a dialog
    // must never be shown from inside one).
    bool Busy() const { return depth_ > 0; }

    // The longest a fast-mode burst holds the event loop before it ends and
    // goes on from the event loop, in milliseconds.
    static constexpr qint64 kBurstShareMs = 5;

  private:
    void AfterBurst();
    void Continue();

    CalcContainer& panel_;
    std::unique_ptr<PanelActions> actions_;
    // Keys pressed while an error alert was open, whose releases are not
    // the calculator's either.
    std::bitset<KeyDispatch::kKeyCount> pressedAtAlert_;
    QElapsedTimer burstClock_;
    qint64 burstShareMs_ = kBurstShareMs;
    int linesSinceCheck_ = 0;
    bool burstCut_ = false;
    bool continuationQueued_ = false;
    bool still_ = false;
    int depth_ = 0;
};

// Sets each key's help tag to the name of the typed character that presses
// it, from the keyboard-equivalents table; keys no named character reaches
// keep their tag.
void UpdHelpTagKeyEq(CalcContainer& panel);

} // namespace Gui
