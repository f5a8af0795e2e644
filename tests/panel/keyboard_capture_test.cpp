/*
 * Drives Gui::KeyboardCapture with synthetic key events and records the calculator key indexes
 * that go down and up, the sounds played and the text spoken. The fixture shows the capture widget
 * beside a line edit, so focus moves and Tab can be checked. Cases cover the character table,
 * unmapped keys, auto-repeat, a release reported as a different key, focus lost while a key is
 * held, and out-of-range table entries.
 */
#include "support/engine_fixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "panel/keyboard_capture.h"

namespace {

class KeyboardCaptureTest : public EngineTest {
  protected:
    QWidget window;
    QLineEdit* elsewhere = nullptr;
    Gui::KeyboardCapture* capture = nullptr;
    std::vector<std::pair<char, int>> keys; // 'd' down, 'u' up, key index

    void SetUp() override {
        EngineTest::SetUp();
        auto* layout = new QVBoxLayout(&window);
        elsewhere = new QLineEdit; // somewhere Tab could move the focus to
        layout->addWidget(elsewhere);
        capture = new Gui::KeyboardCapture;
        layout->addWidget(capture);
        QObject::connect(capture, &Gui::KeyboardCapture::keyDown,
                         [this](int i) { keys.emplace_back('d', i); });
        QObject::connect(capture, &Gui::KeyboardCapture::keyUp, [this](int i) { keys.emplace_back('u', i); });
        window.show();
        capture->setFocus();
    }

    // QApplication::sendEvent delivers the event to the capture widget synchronously, so keys and
    // sys.sounds can be checked right after the call. sendEvent does not take ownership, which is
    // why the event can live on the stack.
    void Send(QEvent::Type type, Qt::Key key, const QString& text, Qt::KeyboardModifiers mods = {},
              bool repeat = false) {
        QKeyEvent event(type, key, mods, text, repeat);
        QApplication::sendEvent(capture, &event);
    }
    void Click(Qt::Key key, const QString& text, Qt::KeyboardModifiers mods = {}) {
        Send(QEvent::KeyPress, key, text, mods);
        Send(QEvent::KeyRelease, key, text, mods);
    }
    // Keeps only the names, in the order sys.sounds holds them, so a sequence with repeats, such
    // as two Error.wav entries, can be compared.
    std::vector<std::string> SoundNames() const {
        std::vector<std::string> names;
        for (const auto& [name, volume] : sys.sounds) {
            names.push_back(name);
        }
        return names;
    }
};

TEST_F(KeyboardCaptureTest, TypedKeysReachTheirKeyIndexes) {
    struct Case {
        const char* rule;
        Qt::Key key;
        QString text;
        Qt::KeyboardModifiers mods;
        int index;
    };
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
    for (const auto& c : cases) {
        keys.clear();
        Click(c.key, c.text, c.mods);
        EXPECT_EQ(keys, (std::vector<std::pair<char, int>>{{'d', c.index}, {'u', c.index}})) << c.rule;
        // Tab in particular must not move the focus to the line edit.
        EXPECT_EQ(window.focusWidget(), capture) << c.rule;
    }
}

TEST_F(KeyboardCaptureTest, ChordsModifiersAndUnmappedKeys) {
    Click(Qt::Key_O, "\x0f", Qt::ControlModifier); // a menu shortcut
    Click(Qt::Key_Shift, "", Qt::ShiftModifier);
    Click(Qt::Key_Left, "");
    // Control chords, a bare modifier and an arrow are neither keys nor errors: they give no index
    // and play no sound.
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(sys.sounds.empty());

    Click(Qt::Key_A, "a"); // no equivalent: error sound on press and release
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(SoundNames(), (std::vector<std::string>{"Error.wav", "ClickUp.wav", "Error.wav"}));

    sys.sounds.clear();
    Calculator::Stk[1] = 12.5;
    // Space emits no key index. It speaks the number set into Stk[1] and plays only the release
    // click.
    Click(Qt::Key_Space, " ");
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(sys.spoken, std::vector<std::string>{" 12.50"});
    EXPECT_EQ(SoundNames(), std::vector<std::string>{"ClickUp.wav"});
}

TEST_F(KeyboardCaptureTest, AHeldKeyIsLetGoOnlyByItsLastRelease) {
    Send(QEvent::KeyPress, Qt::Key_S, "S", Qt::ShiftModifier);
    // The auto-repeat release, with its repeat flag set, does not let the key go, and the repeated
    // press emits a second down for the same key.
    Send(QEvent::KeyRelease, Qt::Key_S, "S", Qt::ShiftModifier, true);
    Send(QEvent::KeyPress, Qt::Key_S, "S", Qt::ShiftModifier, true);
    // Shift let go first: the release still belongs to SST, not to STO.
    Send(QEvent::KeyRelease, Qt::Key_S, "s");
    // There is one up, and it is for 26 even though the final text is a small s, which maps to 35:
    // the up goes to the key that is held.
    EXPECT_EQ(keys, (std::vector<std::pair<char, int>>{{'d', 26}, {'d', 26}, {'u', 26}}));
}

TEST_F(KeyboardCaptureTest, ShiftLetGoFirstStillReleasesTheShiftedKey) {
    // The platform reports the physical key: "+" goes down, "=" comes up.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Plus, Qt::ShiftModifier, 21, 0, 0, "+");
    QApplication::sendEvent(capture, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Equal, Qt::NoModifier, 21, 0, 0, "=");
    QApplication::sendEvent(capture, &release);
    EXPECT_EQ(keys, (std::vector<std::pair<char, int>>{{'d', 31}, {'u', 31}}));
}

TEST_F(KeyboardCaptureTest, KeysHeldWhenTheFocusLeavesAreLetGoAsTheirReleaseWould) {
    window.activateWindow();
    // The focus-loss cases below depend on the capture really holding the focus, so the test waits
    // for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture->hasFocus(); }));
    // The press itself takes the focus away, as g ON does by opening the
    // settings window: the key is let go once its press is done.
    const auto takeFocus = QObject::connect(capture, &Gui::KeyboardCapture::keyDown, capture, [this] {
        elsewhere->setFocus(Qt::OtherFocusReason);
        keys.emplace_back('D', -1);
    });
    Send(QEvent::KeyPress, Qt::Key_Plus, "+");
    // The SetUp connection records d first, then this one moves the focus and records D. The u
    // comes only after both, once the press is handled.
    EXPECT_EQ(keys, (std::vector<std::pair<char, int>>{{'d', 31}, {'D', -1}, {'u', 31}}));
    EXPECT_EQ(SoundNames(), std::vector<std::string>{"ClickUp.wav"});
    // Its real release, wherever it goes now, is not a second one.
    Send(QEvent::KeyRelease, Qt::Key_Plus, "+");
    // Still three entries: a key that has already been let go ignores its later real release.
    EXPECT_EQ(keys.size(), 3u);

    // A key held while the focus moves on is let go at once.
    QObject::disconnect(takeFocus);
    capture->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return capture->hasFocus(); }));
    keys.clear();
    Send(QEvent::KeyPress, Qt::Key_S, "s");
    elsewhere->setFocus(Qt::MouseFocusReason);
    // The up arrives during setFocus, before any release is sent.
    EXPECT_EQ(keys, (std::vector<std::pair<char, int>>{{'d', 35}, {'u', 35}}));
    capture->setFocus();
    Send(QEvent::KeyRelease, Qt::Key_S, "s");
    EXPECT_EQ(keys.size(), 2u);
}

TEST_F(KeyboardCaptureTest, ABadTableEntryNeverReachesAKey) {
    (*Settings_Vars::keyAsciiEquiv)['a'] = 39;
    (*Settings_Vars::keyAsciiEquiv)['b'] = -3;
    // Index 39 is past the last key and -3 is below the first, so both are treated as unmapped.
    Click(Qt::Key_A, "a");
    Click(Qt::Key_B, "b");
    EXPECT_TRUE(keys.empty());
    // Three sounds per click, as for the unmapped 'a' above.
    EXPECT_EQ(sys.sounds.size(), 6u);
}

} // namespace
