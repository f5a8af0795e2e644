// The main window's keyboard focus: every typed character becomes a press
// and a release of a calculator key through the keyboard equivalents. It is
// a plain focus widget (no text editing), so Tab, Backspace and Return reach
// it as keys; chords with Ctrl, Alt or Meta are left to the menus.
//
// One physical press and release of a key is one press and one release of
// its calculator key. The platform's auto-repeat releases a held key and
// presses it again (holding 9 types 999...), so the display follows each
// repeat as it follows each typed key; a repeat that comes as a press alone
// is let go first all the same. Two kinds of key act once however long they
// are held, their repeats ignored: a key that switches something (ON, R/S,
// f, g: TypedKeys::KeyDown tells), and a key whose own press shows a
// view that its release completes (SST, BST, MEM, PREFIX), so the view
// stays and the release acts once. A repeat of a key whose press the
// calculator never took (it closed an alert or another window) is ignored.
//
// A repeat is told from a press by the events alone, never by how soon it
// follows: Qt flags the repeats it recognises, a press of a key still down
// is one, and the X server stamps the release and the press of a repeat
// pair with one time; a new press of the key, however quick, is stamped
// later. Where Qt did not flag such a pair, the release of a key with a held
// view waits a moment for the press stamped with its time before it counts.
#pragma once

#include <QHash>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <optional>

class QKeyEvent;

namespace Shell {

class KeyboardCapture final : public QWidget {
    Q_OBJECT
  public:
    explicit KeyboardCapture(QWidget* parent = nullptr);

    // The character code a key event types, or nothing for a key that types
    // none (a modifier alone, an arrow) and for chords with Ctrl, Alt or Meta.
    static std::optional<int64_t> CharacterCode(const QKeyEvent& event);

    // How long the time-stamped release of a key with a held view waits for
    // the press of its repeat pair before the view ends. Only the time stamps
    // pair them: a press stamped later is a new press, however soon it comes.
    static constexpr int kRepeatPairWaitMs = 40;

  signals:
    // Connected to the front panel's kbdDown / kbdUp.
    void keyDown(int index);
    void keyUp(int index);

  protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    // A key held when the focus leaves never sends its release here (g ON
    // opens the settings window while ON is down): every held key is let go
    // as its release would, after the press under way if there is one.
    void focusOutEvent(QFocusEvent* event) override;

  private:
    // What a held key's repeats and release do.
    enum class HoldKind {
        Repeats,   // each repeat presses it again
        ActsOnce,  // a switching key: its repeats are ignored
        HoldsView, // its own press left a held view: repeats ignored, the release completes the view
        Spent,     // down again only by a repeat, of a key whose release acted already
                   // or whose press the calculator never took: its release sends nothing
    };
    struct Held {
        int64_t code; // typed when the key went down
        HoldKind kind = HoldKind::Repeats;
        bool ActsOnce() const { return kind != HoldKind::Repeats; }
    };
    // Where the handling of a press stands, for a focus loss that comes in
    // the middle of it.
    enum class PressStage {
        Idle,
        Pressing,  // a keyDown is being handled
        FocusLost, // and it took the focus away: the held keys are let go once it is done
    };
    struct StampedRelease {
        quint32 key;
        quint64 timestamp;
        bool pressesAgain = false; // it let go of a key whose repeats press it again
    };
    // Whether a press is the press half of the repeat pair that `release`
    // began: Qt flagged it, or it carries the release's own time stamp.
    static bool PairedWith(const std::optional<StampedRelease>& release, const QKeyEvent& press, quint32 key);

    void Press(quint32 key, int64_t code);
    // Sends keyDown with the engine's held-view flag showing only what this
    // press does; a view that a key still down left for its release stays
    // for it. Returns whether this press left a view of its own.
    bool PressShowsView(int index);
    void Release(quint32 key);
    // A release still waiting is a real one after all: it acts now.
    void ReleaseWaiting();
    void ReleaseHeld();

    // Each key still held, by physical key, so the release matches the
    // press even when Shift is let go first.
    QHash<quint32, Held> held_;
    // A key with a view let go, its release waiting for a repeat's press.
    std::optional<StampedRelease> waiting_;
    // The last release that came, whose repeat's press may follow.
    std::optional<StampedRelease> lastRelease_;
    QTimer waitTimer_;
    PressStage pressStage_ = PressStage::Idle;
};

} // namespace Shell
