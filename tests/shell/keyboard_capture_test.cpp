/*
 * Tests that Shell::KeyboardCapture turns the key and focus events sent to it into keyDown and
 * keyUp signals carrying key indexes, or into sounds and speech recorded by the fixture's sys when
 * a key has no index. Each test sends QKeyEvents or QFocusEvents straight to the capture and
 * compares what it emitted, in order, with what the row or case expects. The table-driven row test
 * builds a fresh capture for each row. Its keyDown handler stands in for the panel by raising
 * Global_Variables::buUpEvent, and its keyUp handler clears it. The rows' expectations show that
 * the capture holds a release back, or drops it, while that flag is set.
 */
#include "support/engine_fixture.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <utility>

#include "shell/keyboard_capture.h"

namespace {

// Fixture: a window holding a line edit and the capture in one vertical layout, with the capture
// focused, so a key that moved the focus would show up as a different focusWidget.
class KeyboardCaptureTest : public EngineTest {
  protected:
    QWidget window;
    QLineEdit* elsewhere = nullptr;
    Shell::KeyboardCapture* capture = nullptr;
    // Kept in emission order, so a test can check that a key's down comes before its up.
    std::vector<std::pair<char, int>> keys; // 'd' down, 'u' up, key index

    // The engine fixture is set up first, so sys and the key table are fresh before the capture is
    // built and connected.
    void SetUp() override {
        EngineTest::SetUp();
        auto* layout = new QVBoxLayout(&window);
        elsewhere = new QLineEdit; // somewhere Tab could move the focus to
        layout->addWidget(elsewhere);
        // addWidget reparents the capture to window, which deletes it; the raw pointer is never
        // freed here.
        capture = new Shell::KeyboardCapture;
        layout->addWidget(capture);
        QObject::connect(capture, &Shell::KeyboardCapture::keyDown,
                         [this](int i) { keys.emplace_back('d', i); });
        QObject::connect(capture, &Shell::KeyboardCapture::keyUp,
                         [this](int i) { keys.emplace_back('u', i); });
        window.show();
        // Focus is set after show(); the first table test checks after every key that it is still
        // here.
        capture->setFocus();
    }

    // Builds an event with no native scan code and no time stamp, and delivers it synchronously,
    // so every signal it causes is already in keys when Send returns.
    void Send(QEvent::Type type, Qt::Key key, const QString& text, Qt::KeyboardModifiers mods = {},
              bool repeat = false) {
        QKeyEvent event(type, key, mods, text, repeat);
        QApplication::sendEvent(capture, &event);
    }
    // A press and then a release, with the same key, text and modifiers.
    void Click(Qt::Key key, const QString& text, Qt::KeyboardModifiers mods = {}) {
        Send(QEvent::KeyPress, key, text, mods);
        Send(QEvent::KeyRelease, key, text, mods);
    }
    // sys.sounds holds (name, volume) pairs; only the names are kept, in the order they were
    // played.
    std::vector<std::string> SoundNames() const {
        std::vector<std::string> names;
        for (const auto& [name, volume] : sys.sounds) {
            names.push_back(name);
        }
        return names;
    }
};

// Each case is one click, and must emit exactly one down and then one up, both with the case's
// index, while leaving the focus on the capture.
TEST_F(KeyboardCaptureTest, TypedKeysReachTheirKeyIndexes) {
    struct Case {
        const char* rule;
        Qt::Key key;
        QString text;
        Qt::KeyboardModifiers mods;
        int index;
    };
    // The text, not the Qt key, is what folds control characters: line feed under Key_J and NUL
    // under Key_At both reach 30, as Return does, and the keypad modifier changes no index.
    const std::vector<Case> cases = {
        {"Return is ENTER", Qt::Key_Return, "\r", {}, 30},
        {"keypad Enter is ENTER", Qt::Key_Enter, "\r", Qt::KeypadModifier, 30},
        {"Tab is x<>y and stays here", Qt::Key_Tab, "\t", {}, 28},
        {"Backspace is CLX", Qt::Key_Backspace, "\b", {}, 29},
        {"plus", Qt::Key_Plus, "+", {}, 31},
        {"keypad plus", Qt::Key_Plus, "+", Qt::KeypadModifier, 31},
        {"capital S is SST", Qt::Key_S, "S", Qt::ShiftModifier, 26},
        {"small s is STO", Qt::Key_S, "s", {}, 35},
        {"line feed folds to Return", Qt::Key_J, QString(QChar(10)), {}, 30},
        {"NUL folds to Return", Qt::Key_At, QString(QChar(0)), {}, 30},
    };
    // keys is cleared for each case, so a case sees only its own emissions.
    for (const auto& c : cases) {
        keys.clear();
        Click(c.key, c.text, c.mods);
        EXPECT_EQ(keys, (std::vector<std::pair<char, int>>{{'d', c.index}, {'u', c.index}})) << c.rule;
        EXPECT_EQ(window.focusWidget(), capture) << c.rule;
    }
}

// A Control chord, a bare Shift and an arrow key must stay silent: no signal and no sound.
TEST_F(KeyboardCaptureTest, ChordsModifiersAndUnmappedKeys) {
    Click(Qt::Key_O, "\x0f", Qt::ControlModifier); // a menu shortcut
    Click(Qt::Key_Shift, "", Qt::ShiftModifier);
    Click(Qt::Key_Left, "");
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(sys.sounds.empty());

    Click(Qt::Key_A, "a"); // no equivalent: error sound on press and release
    EXPECT_TRUE(keys.empty());
    // The press plays Error.wav, and the release plays ClickUp.wav and then Error.wav: three
    // sounds per unmapped click.
    EXPECT_EQ(SoundNames(), (std::vector<std::string>{"Error.wav", "ClickUp.wav", "Error.wav"}));

    sys.sounds.clear();
    // Stack slot 1 holds 12.5, and Space speaks it as " 12.50", with a leading space and two
    // decimals, playing only the release click.
    Calculator::Stk[1] = 12.5;
    Click(Qt::Key_Space, " ");
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(sys.spoken, std::vector<std::string>{" 12.50"});
    EXPECT_EQ(SoundNames(), std::vector<std::string>{"ClickUp.wav"});
}

// One event of a row: a key going down or up (the platform's own repeat
// flag set or not) on a physical key with a time stamp, or the focus
// leaving; and what the capture emits while it handles that event. A
// Pause lets the event loop run until the capture has emitted what it says.
struct Step {
    // Press and Release are plain events, and RepeatPress and RepeatRelease carry Qt's autorepeat
    // flag. PressTakingFocus is a press whose keyDown handler sends the capture a FocusOut.
    // FocusOut and Pause carry no key.
    enum Kind { Press, Release, RepeatPress, RepeatRelease, FocusOut, PressTakingFocus, Pause } kind;
    char typed;        // the character the event types
    quint64 time;      // its time stamp, 0 for none (an event a program made)
    std::string emits; // keyDown and keyUp within the event: "d26 u26"
};

struct CaptureRow {
    const char* rule;
    std::vector<Step> steps;
    std::string later; // emitted once the steps are done, by the capture's own timer
};

// Typed characters and what makes them: Shift and "=" type "+", Shift and
// "s" type "S" (SST), "\r" is Return; the physical key stays when Shift is
// let go first.
Qt::Key KeyOf(char c) {
    // Qt::Key values for letters are the upper-case character codes, so 's' and 'S' both give
    // Key_S, and digits give their own keys, e.g. '5' is Key_5.
    return c == '+'    ? Qt::Key_Plus
           : c == '='  ? Qt::Key_Equal
           : c == '\r' ? Qt::Key_Return
                       : static_cast<Qt::Key>(QChar(c).toUpper().unicode());
}
// Goes in as the native scan code. '+' reports the '=' key, so a release typed '=' (Shift let go
// first) shares the physical key of a press typed '+'.
quint32 PhysicalKeyOf(char c) {
    return c == '+' ? '=' : static_cast<quint32>(QChar(c).toUpper().unicode());
}
// Shift for '+' and for capitals; '=' has none, which is how a row lets go of Shift before the
// key.
Qt::KeyboardModifiers ModifiersOf(char c) {
    return c == '+' || QChar(c).isUpper() ? Qt::ShiftModifier : Qt::NoModifier;
}

// Each row is a sequence of timed events whose expected emissions are checked step by step, and
// then for anything the capture's own timer emits after the last step.
TEST_F(KeyboardCaptureTest, PressesReleasesRepeatsAndFocusBecomeKeyDownsAndKeyUps) {
    using enum Step::Kind;
    // With the default table: 1, 2, 5, 7, 9 are their digits' keys, s is STO
    // (35), S is SST (26), + is 31, f is 33 and Return ENTER (30). SST's
    // press, and ENTER's after f (PREFIX), leave a held view for the next
    // release; the others leave none.
    const CaptureRow rows[] = {
        // clang-format off
        {"a digit is let go within its release",
         {{Press, '5', 100, "d5"}, {Release, '5', 180, "u5"}}, ""},
        {"overlapping keys: each release lets go of its own key",
         {{Press, '1', 100, "d1"}, {Press, '2', 150, "d2"}, {Release, '1', 200, "u1"},
          {Release, '2', 250, "u2"}}, ""},
        {"a digit's repeat pair with one time stamp is a release and a press: 9 types 999",
         {{Press, '9', 100, "d9"}, {Release, '9', 760, "u9"}, {Press, '9', 760, "d9"},
          {Release, '9', 800, "u9"}, {Press, '9', 800, "d9"}, {Release, '9', 850, "u9"}}, ""},
        {"a held digit's repeat pairs that Qt flagged each reach the release, so the display follows",
         {{Press, '9', 100, "d9"}, {RepeatRelease, '9', 760, "u9"}, {RepeatPress, '9', 760, "d9"},
          {RepeatRelease, '9', 793, "u9"}, {RepeatPress, '9', 793, "d9"}, {Release, '9', 800, "u9"}}, ""},
        {"a digit repeated with no release between is let go before each press",
         {{Press, '9', 100, "d9"}, {RepeatPress, '9', 760, "u9 d9"}, {Press, '9', 800, "u9 d9"},
          {Release, '9', 850, "u9"}}, ""},
        {"SST's repeat pair with one time stamp is no release: its view stays until SST is let go",
         {{Press, 'S', 100, "d26"}, {Release, 'S', 760, ""}, {Press, 'S', 760, ""}, {Release, 'S', 800, ""},
          {Press, 'S', 800, ""}, {Release, 'S', 850, ""}}, "u26"},
        {"SST pressed again 12 ms after its release is pressed again, its view let go first",
         {{Press, 'S', 100, "d26"}, {Release, 'S', 150, ""}, {Press, 'S', 162, "u26 d26"},
          {Release, 'S', 200, ""}}, "u26"},
        {"a pair's press that comes after SST's wait is still the pair's: the view ended once",
         {{Press, 'S', 100, "d26"}, {Release, 'S', 760, ""}, {Pause, 0, 0, "u26"}, {Press, 'S', 760, ""},
          {RepeatRelease, 'S', 800, ""}, {RepeatPress, 'S', 800, ""}, {Release, 'S', 850, ""}}, ""},
        {"f, ON and R/S pressed twice in quick succession are two presses each",
         {{Press, 'f', 100, "d33"}, {Release, 'f', 106, "u33"}, {Press, 'f', 112, "d33"},
          {Release, 'f', 118, "u33"}, {Press, 'q', 124, "d32"}, {Release, 'q', 130, "u32"},
          {Press, 'q', 131, "d32"}, {Release, 'q', 140, "u32"}, {Press, 'R', 150, "d25"},
          {Release, 'R', 150, "u25"}, {Press, 'R', 151, "d25"}, {Release, 'R', 160, "u25"}}, ""},
        {"f held: its release half acts at once, the press stamped with it is ignored, and so is the rest",
         {{Press, 'f', 100, "d33"}, {Release, 'f', 760, "u33"}, {Press, 'f', 760, ""},
          {RepeatRelease, 'f', 793, ""}, {RepeatPress, 'f', 793, ""}, {Release, 'f', 826, ""},
          {Press, 'f', 826, ""}, {Release, 'f', 850, ""}, {Press, 'f', 900, "d33"},
          {Release, 'f', 950, "u33"}}, ""},
        {"the repeats of Return pressed in another window never reach the calculator",
         {{Release, '\r', 760, ""}, {Press, '\r', 760, ""}, {RepeatRelease, '\r', 793, ""},
          {RepeatPress, '\r', 793, ""}, {Release, '\r', 826, ""}, {Press, '\r', 826, ""},
          {Release, '\r', 900, ""}, {Press, '\r', 950, "d30"}, {Release, '\r', 1000, "u30"}}, ""},
        {"a flagged repeat of a key pressed in another window, with no release before it, is ignored",
         {{RepeatPress, '\r', 760, ""}, {RepeatPress, '\r', 793, ""}, {Release, '\r', 800, ""}}, ""},
        {"SST's repeats that Qt flagged are ignored",
         {{Press, 'S', 100, "d26"}, {RepeatRelease, 'S', 760, ""}, {RepeatPress, 'S', 760, ""},
          {Release, 'S', 800, ""}}, "u26"},
        {"SST repeated with no release between presses it once",
         {{Press, 'S', 100, "d26"}, {RepeatPress, 'S', 760, ""}, {Press, 'S', 800, ""},
          {Release, 'S', 850, ""}}, "u26"},
        {"SST let go, then another key: SST's release comes first",
         {{Press, 'S', 100, "d26"}, {Release, 'S', 150, ""}, {Press, '2', 160, "u26 d2"},
          {Release, '2', 200, "u2"}}, ""},
        {"SST without time stamps is let go at once",
         {{Press, 'S', 0, "d26"}, {Release, 'S', 0, "u26"}}, ""},
        {"Shift let go first: the release is still the shifted key's, once",
         {{Press, '+', 100, "d31"}, {RepeatRelease, '+', 760, "u31"}, {RepeatPress, '+', 760, "d31"},
          {Release, '=', 800, "u31"}}, ""},
        {"a key held when the focus leaves is let go then, not again at its release",
         {{Press, 's', 100, "d35"}, {FocusOut, 0, 0, "u35"}, {Release, 's', 200, ""}}, ""},
        {"SST held when the focus leaves is let go at once",
         {{Press, 'S', 100, "d26"}, {FocusOut, 0, 0, "u26"}, {Release, 'S', 200, ""}}, ""},
        {"a digit held inside a held PREFIX repeats: PREFIX's view was left by another key",
         {{Press, 'f', 100, "d33"}, {Release, 'f', 150, "u33"}, {Press, '\r', 200, "d30"},
          {RepeatRelease, '\r', 860, ""}, {RepeatPress, '\r', 860, ""}, {Press, '7', 900, "d7"},
          {RepeatRelease, '7', 1560, "u7"}, {RepeatPress, '7', 1560, "d7"}, {RepeatRelease, '7', 1593, "u7"},
          {RepeatPress, '7', 1593, "d7"}, {Release, '7', 1600, "u7"}, {Release, '\r', 1700, ""}}, "u30"},
        {"SST pressed while PREFIX is held shows its own view: its repeats are ignored",
         {{Press, 'f', 100, "d33"}, {Release, 'f', 150, "u33"}, {Press, '\r', 200, "d30"},
          {Press, 'S', 300, "d26"}, {RepeatRelease, 'S', 960, ""}, {RepeatPress, 'S', 960, ""},
          {Release, 'S', 1000, ""}, {Release, '\r', 1100, "u26"}}, "u30"},
        {"a press that takes the focus away is let go once it is done",
         {{PressTakingFocus, '+', 100, "d31 u31"}, {Release, '+', 150, ""}}, ""},
        // clang-format on
    };
    // EngineTest::SetUp is run again for each row and a new capture is built on the stack, so no
    // held key, flag or timer carries over from one row to the next. The capture is never shown;
    // every event is sent to it directly.
    for (const CaptureRow& row : rows) {
        SCOPED_TRACE(row.rule);
        EngineTest::SetUp();
        Shell::KeyboardCapture rowCapture;
        std::string emitted;
        bool takeFocus = false;
        bool fPending = false;
        // Joins emissions with single spaces, e.g. a release and a press within one event give
        // "u26 d26".
        const auto log = [&emitted](char what, int index) {
            emitted += (emitted.empty() ? "" : " ") + std::string(1, what) + std::to_string(index);
        };
        // The panel's part: SST's press, and ENTER's after f, show a view
        // that the next release ends.
        QObject::connect(&rowCapture, &Shell::KeyboardCapture::keyDown, [&](int index) {
            log('d', index);
            // ENTER (30) counts as a prefix only right after f (33). fPending is set by an f and
            // cleared by a second f in a row or by any other key, so in f, f, ENTER the ENTER is
            // not a prefix.
            const bool prefix = fPending && index == 30;
            fPending = index == 33 && !fPending;
            // Once raised, the flag stays up through later presses until some keyUp clears it.
            Global_Variables::buUpEvent = Global_Variables::buUpEvent || index == 26 || prefix;
            // std::exchange reads and clears takeFocus, so the FocusOut is sent only once, from
            // inside the first keyDown of a PressTakingFocus step. That is why such a step's
            // expected emission is "d31 u31".
            if (std::exchange(takeFocus, false)) {
                QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
                QApplication::sendEvent(&rowCapture, &out);
            }
        });
        QObject::connect(&rowCapture, &Shell::KeyboardCapture::keyUp, [&](int index) {
            log('u', index);
            Global_Variables::buUpEvent = false;
        });
        for (const Step& step : row.steps) {
            // Cleared before each step, so a step's emits covers only what happened while that one
            // event was handled.
            emitted.clear();
            if (step.kind == FocusOut) {
                QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
                QApplication::sendEvent(&rowCapture, &out);
            } else if (step.kind == Pause) {
                // Runs the event loop for up to 2 s until the capture's timer has emitted exactly
                // what the step names.
                EXPECT_TRUE(QTest::qWaitFor([&] { return emitted == step.emits; }, 2000));
            } else {
                const bool down =
                    step.kind == Press || step.kind == RepeatPress || step.kind == PressTakingFocus;
                // Reset on every key step, so only a PressTakingFocus step can make the handler
                // take the focus.
                takeFocus = step.kind == PressTakingFocus;
                // Scan code from PhysicalKeyOf, with native virtual key and native modifiers 0,
                // and the autorepeat flag set only for the Repeat kinds.
                QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, KeyOf(step.typed),
                                ModifiersOf(step.typed), PhysicalKeyOf(step.typed), 0, 0,
                                QString(QChar(step.typed)),
                                step.kind == RepeatPress || step.kind == RepeatRelease);
                // Stamps decide the rows: a release and a press with the same stamp are read as
                // one repeat pair, and 0 marks an event with no stamp.
                event.setTimestamp(step.time);
                QApplication::sendEvent(&rowCapture, &event);
            }
            EXPECT_EQ(emitted, step.emits) << "at the step emitting \"" << step.emits << '"';
        }
        // When later is empty nothing is waited for, and the check is only that nothing was
        // emitted by then.
        emitted.clear();
        if (!row.later.empty()) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !emitted.empty(); }, 2000));
        }
        EXPECT_EQ(emitted, row.later) << "after the last step";
    }
}

TEST_F(KeyboardCaptureTest, KeysHeldWhenTheFocusLeavesAreLetGoAsTheirReleaseWould) {
    // The window must be active and the capture really focused, so that moving the focus elsewhere
    // delivers a genuine FocusOut to it.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture->hasFocus(); }));
    // The press itself takes the focus away, as g ON does by opening the
    // settings window: the key is let go once its press is done.
    const auto takeFocus = QObject::connect(capture, &Shell::KeyboardCapture::keyDown, capture, [this] {
        elsewhere->setFocus(Qt::OtherFocusReason);
        // The marker records the moment the handler ran, so the expected order shows u31 arriving
        // only after the press's handler returned.
        keys.emplace_back('D', -1);
    });
    Send(QEvent::KeyPress, Qt::Key_Plus, "+");
    EXPECT_EQ(keys, (std::vector<std::pair<char, int>>{{'d', 31}, {'D', -1}, {'u', 31}}));
    // The release the capture made itself plays the click.
    EXPECT_EQ(SoundNames(), std::vector<std::string>{"ClickUp.wav"});
    // Its real release, wherever it goes now, is not a second one.
    Send(QEvent::KeyRelease, Qt::Key_Plus, "+");
    // Still three entries: the real release emits nothing more.
    EXPECT_EQ(keys.size(), 3u);

    // A key held while the focus moves on is let go at once.
    QObject::disconnect(takeFocus);
    capture->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture->hasFocus(); }));
    keys.clear();
    Send(QEvent::KeyPress, Qt::Key_S, "s");
    // A focus change while s is held releases it at once, with no release event needed.
    elsewhere->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(keys, (std::vector<std::pair<char, int>>{{'d', 35}, {'u', 35}}));
    capture->setFocus();
    // The focus is back, but the real release must not emit a second up.
    Send(QEvent::KeyRelease, Qt::Key_S, "s");
    EXPECT_EQ(keys.size(), 2u);
}

// Entries 39 and -3 are indexes the capture must not emit.
TEST_F(KeyboardCaptureTest, ABadTableEntryNeverReachesAKey) {
    (*Settings_Vars::keyAsciiEquiv)['a'] = 39;
    (*Settings_Vars::keyAsciiEquiv)['b'] = -3;
    Click(Qt::Key_A, "a");
    Click(Qt::Key_B, "b");
    EXPECT_TRUE(keys.empty());
    // Six sounds, three per click, are what the unmapped 'a' gave in the chord test, so a bad
    // entry is treated as no entry at all.
    EXPECT_EQ(sys.sounds.size(), 6u);
}

} // namespace
