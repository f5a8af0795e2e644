// The front panel's input on a real panel, offscreen: mouse and typed keys,
// held keys, program runs on the real timers, and the alert's timing.
#include "support/panel_fixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <memory>

#include "engine/run.h"
#include "panel/calc_container.h"
#include "panel/panel_input.h"
#include "services/system_services.h"
#include "shell/keyboard_capture.h"
#include "toolkit/resources.h"

namespace {

struct ActionLog {
    std::vector<std::string> calls;
};

class RecordingActions final : public Gui::PanelActions {
  public:
    explicit RecordingActions(ActionLog& log) : log_(log) {}
    void OpenHelpPage() override { log_.calls.push_back("help"); }
    void ShowSettingsWindow() override { log_.calls.push_back("settings"); }
    void SetMenusVisible(bool visible) override { log_.calls.push_back(visible ? "menus on" : "menus off"); }
    void Quit() override { log_.calls.push_back("quit"); }

  private:
    ActionLog& log_;
};

// Key indexes by name.
constexpr int kIdxEnter = 30, kIdxPlus = 31, kIdxRS = 25, kIdxSst = 26, kIdxDiv = 10, kIdxSto = 35,
              kIdxRcl = 36, kIdxF = 33, kIdxG = 34, kIdxOn = 32, kIdxMinus = 24, kIdxReciprocal = 19;

class PanelInputTest : public PanelFixture {
  protected:
    Gui::FrontPanelInput* input = nullptr;
    Shell::KeyboardCapture* capture = nullptr;
    ActionLog actions;

    void SetUp() override {
        PanelFixture::SetUp();
        Calculator::ResetRun();
        auto owned =
            std::make_unique<Gui::FrontPanelInput>(*panel, std::make_unique<RecordingActions>(actions));
        input = owned.get();
        panel->SetInput(std::move(owned));
        capture = new Shell::KeyboardCapture(panel.get());
        QObject::connect(capture, &Shell::KeyboardCapture::keyDown, panel.get(),
                         &Gui::CalcContainer::kbdDown);
        QObject::connect(capture, &Shell::KeyboardCapture::keyUp, panel.get(), &Gui::CalcContainer::kbdUp);
        Global_Variables::scrScale = 0.3;
        panel->resize(720, 420);
        panel->UpdateLayout();
        panel->show();
    }

    void Click(int index) { QTest::mouseClick(panel->Key(index), Qt::LeftButton); }
    void Type(QChar c) {
        const Qt::Key key = c == '\r' ? Qt::Key_Return : static_cast<Qt::Key>(c.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(capture, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
        QApplication::sendEvent(capture, &release);
    }

    void Load(std::initializer_list<std::pair<int, const char*>> lines) {
        for (const auto& [at, seq] : lines) {
            Calculator::PrgLst[static_cast<size_t>(at)] = seq;
        }
    }
    bool Running() const { return panel->RSTimer()->isActive(); }

    // The platform's auto-repeat of a key held down: repeats that Qt
    // recognised (flagged), or release and press pairs with one time stamp
    // that it did not (as X11 sends them where detectable auto-repeat is off).
    enum class Repeats { Flagged, Paired };
    quint64 clock = 1000;
    void SendStamped(QEvent::Type type, QChar c, quint64 time, bool autoRepeat) {
        const Qt::Key key = c == '\r' ? Qt::Key_Return : static_cast<Qt::Key>(c.toUpper().unicode());
        QKeyEvent event(type, key, c.isUpper() ? Qt::ShiftModifier : Qt::NoModifier, QString(c), autoRepeat);
        event.setTimestamp(time);
        QApplication::sendEvent(capture, &event);
    }
    // Holds c down through `count` repeats, lets it go and waits until the
    // release has acted.
    void Hold(QChar c, int index, Repeats repeats, int count) {
        SendStamped(QEvent::KeyPress, c, clock += 500, false);
        for (int i = 0; i < count; ++i) {
            const bool flagged = repeats == Repeats::Flagged;
            clock += 40;
            SendStamped(QEvent::KeyRelease, c, clock, flagged);
            SendStamped(QEvent::KeyPress, c, clock, flagged);
        }
        SendStamped(QEvent::KeyRelease, c, clock += 40, false);
        EXPECT_TRUE(WaitFor([&] { return !panel->Key(index)->down; }, 2000));
    }
    static bool WaitFor(const std::function<bool()>& done, int ms) { return QTest::qWaitFor(done, ms); }
};

// What a key leaves behind, as the user sees it.
struct Seen {
    std::string dspLine;
    double x, y;
    std::string lastFn;
    QString prompt;
    bool anyDown;
    friend bool operator==(const Seen&, const Seen&) = default;
};

void PrintTo(const Seen& s, std::ostream* os) {
    *os << '"' << s.dspLine << "\" X=" << s.x << " Y=" << s.y << " LastFn=" << s.lastFn
        << " prompt=" << s.prompt.toStdString() << " down=" << s.anyDown;
}

TEST_F(PanelInputTest, AMouseClickAndATypedCharacterDoTheSame) {
    // 3 ENTER 4 + STO ÷ 5, RCL, each key as a click and as its default character.
    const QString typed = "3\r4+s/5r";
    const std::vector<int> indexes = {3, kIdxEnter, 4, kIdxPlus, kIdxSto, kIdxDiv, 5, kIdxRcl};
    auto seen = [this] {
        bool anyDown = false;
        for (int i = 0; i < 39; ++i) {
            anyDown = anyDown || panel->Key(i)->down;
        }
        return Seen{Calculator::dspLine, Calculator::Stk[1],           Calculator::Stk[2],
                    Calculator::LastFn,  panel->lblSequence()->text(), anyDown};
    };
    std::vector<Seen> byMouse;
    for (int index : indexes) {
        Click(index);
        byMouse.push_back(seen());
    }
    EXPECT_EQ(byMouse.back().prompt, "RCL_");
    EXPECT_EQ(byMouse.back().x, 7);
    EXPECT_EQ(Calculator::StoReg[5], 0);

    EngineTest::SetUp();
    Global_Variables::objCalc = panel.get();
    panel->UpdateDisplay();
    std::vector<Seen> byKeyboard;
    for (QChar c : typed) {
        Type(c);
        byKeyboard.push_back(seen());
    }
    EXPECT_EQ(byKeyboard, byMouse);
}

TEST_F(PanelInputTest, SstHeldShowsTheLineAndExecutesItOnRelease) {
    Load({{1, "7"}, {2, "40"}});
    Calculator::prgLine = 1;
    QTest::mousePress(panel->Key(kIdxSst), Qt::LeftButton);
    EXPECT_EQ(Calculator::dspLine, "+001,      7");
    EXPECT_TRUE(panel->Key(kIdxSst)->down);
    EXPECT_EQ(Calculator::Stk[1], 0);
    QTest::mouseRelease(panel->Key(kIdxSst), Qt::LeftButton);
    EXPECT_EQ(Calculator::Stk[1], 7);
    EXPECT_EQ(Calculator::prgLine, 2);
    EXPECT_FALSE(panel->Key(kIdxSst)->down);
    EXPECT_FALSE(Global_Variables::buUpEvent);
    EXPECT_EQ(Calculator::dspLine, " 7.00      ");
}

TEST_F(PanelInputTest, AProgramStartedWithRsStopsOnItsRsStep) {
    Global_Variables::bPrint = true;
    Load({{1, "1"}, {2, "40"}, {3, "31"}, {4, "2"}});
    Calculator::Stk[1] = 5;
    Click(kIdxRS);
    EXPECT_TRUE(Running());
    ASSERT_TRUE(WaitFor([this] { return !Running(); }, 5000));
    EXPECT_EQ(Calculator::Stk[1], 6);
    EXPECT_EQ(Calculator::prgLine, 4);
    EXPECT_TRUE(panel->Display()->isVisible());
    const std::vector<TapeRow> stops(2, TapeRow{"[ R/S ]->STOP", ""});
    std::vector<TapeRow> last(tape.rows.end() - 2, tape.rows.end());
    EXPECT_EQ(last, stops);
}

TEST_F(PanelInputTest, AHeldKeyThatShowsAViewOrSwitchesSomethingActsOnce) {
    struct Case {
        const char* rule;
        std::function<void()> before; // state and keys typed before the held key
        QChar held;
        int index;
        std::function<void()> check; // the state one press and release leave
    };
    const auto rows = [this](const char* keys) {
        return std::count_if(tape.rows.begin(), tape.rows.end(),
                             [keys](const TapeRow& row) { return row.keys == keys; });
    };
    const Case cases[] = {
        {"PREFIX held shows the mantissa; ENTER is never pressed",
         [this] {
             for (QChar c : QString("1\r2\r3\r4f")) {
                 Type(c);
             }
         },
         '\r', kIdxEnter,
         [] {
             EXPECT_EQ((std::vector<double>{Calculator::Stk[1], Calculator::Stk[2], Calculator::Stk[3],
                                            Calculator::Stk[4]}),
                       (std::vector<double>{4, 3, 2, 1}));
             EXPECT_EQ(Calculator::dspLine, " 4.00      ");
         }},
        {"MEM held in program mode stores no step",
         [this] {
             Type('f');
             Type('R');
             Type('g');
         },
         '9', 9,
         [] {
             EXPECT_TRUE(Calculator::bPrgMode);
             EXPECT_EQ(Calculator::prgLine, 0);
             EXPECT_EQ(Calculator::PrgLst[1], "");
         }},
        {"MEM held in run mode types no digit",
         [this] {
             Type('5');
             Type('g');
         },
         '9', 9, [] { EXPECT_EQ(Calculator::dspLine, " 5.00      "); }},
        {"SST held executes one line, on its release",
         [this] {
             Load({{1, "40"}, {2, "40"}, {3, "40"}});
             Calculator::Stk = {0, 1, 1, 1, 1};
             Calculator::prgLine = 1;
         },
         'S', kIdxSst,
         [] {
             EXPECT_EQ(Calculator::Stk[1], 2);
             EXPECT_EQ(Calculator::prgLine, 2);
         }},
        {"BST held steps back one line",
         [this] {
             Load({{1, "1"}, {2, "2"}, {3, "3"}});
             Calculator::bPrgMode = true;
             Calculator::prgLine = 3;
             Type('g');
         },
         'S', kIdxSst,
         [] {
             EXPECT_EQ(Calculator::prgLine, 2);
             EXPECT_EQ(Calculator::PrgLst[3], "3");
         }},
        {"ON held switches the calculator off", [] {}, 'q', kIdxOn,
         [this] {
             EXPECT_TRUE(Global_Variables::bOFF);
             EXPECT_EQ(actions.calls, std::vector<std::string>{"menus off"});
         }},
        {"ON held while off switches it on", [] { Global_Variables::bOFF = true; }, 'q', kIdxOn,
         [this] {
             EXPECT_FALSE(Global_Variables::bOFF);
             EXPECT_EQ(actions.calls, std::vector<std::string>{"menus on"});
         }},
        {"f ON held opens the help page and leaves the calculator on", [this] { Type('f'); }, 'q', kIdxOn,
         [this] {
             EXPECT_FALSE(Global_Variables::bOFF);
             EXPECT_EQ(actions.calls, std::vector<std::string>{"help"});
         }},
        {"g ON held opens the settings window and leaves the calculator on", [this] { Type('g'); }, 'q',
         kIdxOn,
         [this] {
             EXPECT_FALSE(Global_Variables::bOFF);
             EXPECT_EQ(actions.calls, std::vector<std::string>{"settings"});
         }},
        {"R/S held with no program runs and stops once", [] { Global_Variables::bPrint = true; }, 'R', kIdxRS,
         [&] {
             ASSERT_TRUE(WaitFor([this] { return !Running(); }, 5000));
             EXPECT_EQ(rows("[ R/S ]->RUN"), 1);
             EXPECT_EQ(rows("[ R/S ]->STOP"), 1);
         }},
        {"R/S held leaves a looping program running",
         [this] {
             Global_Variables::bPrint = true;
             Load({{1, "43|33|001"}});
         },
         'R', kIdxRS,
         [&] {
             EXPECT_TRUE(Calculator::bPrgRun);
             EXPECT_EQ(rows("[ R/S ]->RUN"), 1);
             EXPECT_EQ(rows("[ R/S ]->STOP"), 0);
             Click(5);
             ASSERT_TRUE(WaitFor([this] { return !Running(); }, 5000));
         }},
        {"P/R held enters program mode and stores no R/S", [this] { Type('f'); }, 'R', kIdxRS,
         [] {
             EXPECT_TRUE(Calculator::bPrgMode);
             EXPECT_EQ(Calculator::PrgLst[1], "");
         }},
        {"f held leaves f pending", [] {}, 'f', kIdxF,
         [this] {
             EXPECT_EQ(Calculator::LastFn, "42");
             EXPECT_EQ(panel->lblSequence()->text(), "FIX _");
         }},
        {"g held leaves g pending", [] {}, 'g', kIdxG, [] { EXPECT_EQ(Calculator::LastFn, "43"); }},
    };
    for (const Repeats repeats : {Repeats::Flagged, Repeats::Paired}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.rule) + (repeats == Repeats::Flagged ? ", flagged" : ", paired"));
            EngineTest::SetUp();
            Global_Variables::objCalc = panel.get();
            panel->UpdateDisplay();
            actions.calls.clear();
            tape.rows.clear();
            c.before();
            // An odd count: a key pressed again at each repeat ends where
            // it began.
            Hold(c.held, c.index, repeats, 21);
            EXPECT_FALSE(Global_Variables::buUpEvent);
            c.check();
        }
    }
}

TEST_F(PanelInputTest, AKeyWithoutAViewRepeatsAsTheKeyboardRepeats) {
    // Held through three repeats in either form, 9 types 9999.
    for (const Repeats repeats : {Repeats::Flagged, Repeats::Paired}) {
        EngineTest::SetUp();
        Global_Variables::objCalc = panel.get();
        Hold('9', 9, repeats, 3);
        EXPECT_EQ(Calculator::dspLine, " 9,999.     ");
    }
    // A quick press of another key ends a release still waiting for its pair
    // first, so the two keys act in the order typed.
    EngineTest::SetUp();
    Global_Variables::objCalc = panel.get();
    Load({{1, "40"}});
    Calculator::Stk = {0, 3, 4, 0, 0};
    Calculator::prgLine = 1;
    SendStamped(QEvent::KeyPress, 'S', clock += 500, false);
    SendStamped(QEvent::KeyRelease, 'S', clock += 30, false);
    SendStamped(QEvent::KeyPress, '2', clock += 10, false);
    EXPECT_EQ(Calculator::prgLine, 2); // SST's step came first: 3 + 4
    EXPECT_EQ(Calculator::Stk[2], 7);
    SendStamped(QEvent::KeyRelease, '2', clock += 30, false);
    EXPECT_TRUE(WaitFor([&] { return !panel->Key(2)->down; }, 2000));
    EXPECT_EQ(Calculator::dspLine, " 2.        ");
}

TEST_F(PanelInputTest, PseHoldsTheRunForThePauseTimer) {
    Load({{1, "43|31"}, {2, "1"}});
    int pauseEnds = 0;
    QObject::connect(panel->PSETimer(), &QTimer::timeout, [&] { ++pauseEnds; });
    Click(kIdxRS);
    ASSERT_TRUE(WaitFor([this] { return Calculator::bPause; }, 2000));
    EXPECT_TRUE(panel->PSETimer()->isActive());
    EXPECT_EQ(panel->PSETimer()->interval(), 2000);
    EXPECT_TRUE(panel->Display()->isVisible());
    EXPECT_EQ(Calculator::Stk[1], 0); // line 2 waits for the pause
    // Its length checked, the pause ends at once: the run waits for the
    // timer, not for the time.
    panel->PSETimer()->start(0);
    ASSERT_TRUE(WaitFor([this] { return !Running(); }, 5000));
    EXPECT_EQ(pauseEnds, 1);
    EXPECT_EQ(Calculator::Stk[1], 1);
}

TEST_F(PanelInputTest, AKeyPressStopsAnEndlessFastLoop) {
    Settings_Vars::bFast = true;
    Load({{1, "1"}, {2, "40"}, {3, "43|33|001"}}); // adds 1 forever
    Click(kIdxRS);
    // Stopped after "1" or after "+": the count is in Y or in X. At one line
    // a tick, normal mode would need half a minute to count past 100; the
    // wait shows the bursts run and still let the event loop in.
    const auto count = [] { return std::max(Calculator::Stk[1], Calculator::Stk[2]); };
    ASSERT_TRUE(WaitFor([&] { return count() > 100; }, 10000)) << "the loop held the event loop";
    Click(5);
    // The stop is taken at the next burst; the margin is for loaded machines,
    // the time it takes is the benchmark's to measure.
    EXPECT_TRUE(WaitFor([this] { return !Running(); }, 2000));
    EXPECT_TRUE(panel->Display()->isVisible());
    // The stopping key did nothing else: no 5 was typed.
    EXPECT_FALSE(Calculator::bEdit);
}

// The alert of a failing key comes after the release, from the event loop:
// never inside the press, the release or a tick.
class CheckingAlert final : public Gui::AlertDialog {
  public:
    explicit CheckingAlert(Gui::FrontPanelInput*& input) : input_(input) {}
    std::vector<bool> busyAtShow;
    void ShowStop(const QString&) override {
        busyAtShow.push_back(input_->Busy());
        QTest::qWait(150); // a modal box runs an event loop of its own
    }

  private:
    Gui::FrontPanelInput*& input_;
};

TEST_F(PanelInputTest, TheErrorAlertShowsAfterTheReleaseNeverInsideAHandler) {
    Gui::SystemServices services(Resources::Folder());
    auto alert = std::make_unique<CheckingAlert>(input);
    CheckingAlert* checking = alert.get();
    services.SetAlertDialog(std::move(alert));
    Global_Variables::objSystem = &services;

    Click(1);
    Click(kIdxEnter);
    Click(0);
    QTest::mousePress(panel->Key(kIdxDiv), Qt::LeftButton);
    EXPECT_TRUE(Global_Variables::bError);
    QTest::mouseRelease(panel->Key(kIdxDiv), Qt::LeftButton);
    EXPECT_TRUE(checking->busyAtShow.empty()); // queued, not shown inside the release
    ASSERT_TRUE(WaitFor([&] { return !checking->busyAtShow.empty(); }, 1000));
    EXPECT_EQ(checking->busyAtShow, std::vector<bool>{false});

    // An error inside a fast run: the alert waits for the next release, and
    // its own event loop runs no tick inside another.
    Settings_Vars::bFast = true;
    Load({{1, "10"}, {2, "43|33|001"}});
    Calculator::prgLine = 0;
    Click(kIdxRS);
    ASSERT_TRUE(WaitFor([this] { return !Running(); }, 2000));
    Click(7);
    ASSERT_TRUE(WaitFor([&] { return checking->busyAtShow.size() == 2; }, 1000));
    EXPECT_EQ(checking->busyAtShow.back(), false);
    Global_Variables::objSystem = &sys;
}

// An alert that lets the test act while it is open.
class OpenAlert final : public Gui::AlertDialog {
  public:
    explicit OpenAlert(std::function<void()> whileOpen) : whileOpen_(std::move(whileOpen)) {}
    int shown = 0;
    void ShowStop(const QString&) override {
        ++shown;
        whileOpen_();
    }

  private:
    std::function<void()> whileOpen_;
};

TEST_F(PanelInputTest, AHeldKeyThatFailsReportsItsErrorOnceAndItsRepeatsGoToTheAlert) {
    Gui::SystemServices services(Resources::Folder());
    auto owned = std::make_unique<OpenAlert>([this] {
        // The error stays pending while its alert is open, and a key typed
        // meanwhile is not the calculator's.
        EXPECT_TRUE(Global_Variables::bError);
        Type('7');
        EXPECT_EQ(Calculator::Stk[1], 0);
        EXPECT_FALSE(panel->Key(7)->down);
    });
    OpenAlert* alert = owned.get();
    services.SetAlertDialog(std::move(owned));
    for (const Repeats repeats : {Repeats::Flagged, Repeats::Paired}) {
        SCOPED_TRACE(repeats == Repeats::Flagged ? "flagged" : "paired");
        EngineTest::SetUp();
        Global_Variables::objCalc = panel.get();
        Global_Variables::objSystem = &services;
        Global_Variables::bPrint = true;
        alert->shown = 0;
        tape.rows.clear();
        // 1/x of 0 held: the repeats come before the queued alert shows.
        Hold('x', kIdxReciprocal, repeats, 21);
        ASSERT_TRUE(WaitFor([&] { return !services.AlertOpen(); }, 2000));
        EXPECT_EQ(alert->shown, 1);
        EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"*ERROR: '1/X' calculation*", ""}}));
        EXPECT_FALSE(Global_Variables::bError);
        // The calculator takes keys again.
        Type('7');
        EXPECT_EQ(Calculator::Stk[1], 7);
    }
    Global_Variables::objSystem = &sys;
}

TEST_F(PanelInputTest, KeysThatActOnThePanelAroundIt) {
    Click(kIdxF);
    Click(kIdxOn);
    Click(kIdxG);
    Click(kIdxOn);
    Click(kIdxOn);
    Click(kIdxOn);
    Settings_Vars::bOnKeyQuit = true;
    Click(kIdxOn);
    EXPECT_EQ(actions.calls, (std::vector<std::string>{"help", "settings", "menus off", "menus on", "quit"}));
    EXPECT_FALSE(panel->Key(kIdxOn)->down);
    Click(kIdxF);
    Click(kIdxMinus);
    EXPECT_EQ(Settings_Vars::iDspBrth, 8);
}

TEST_F(PanelInputTest, HelpTagsNameTheTypedCharacters) {
    Gui::UpdHelpTagKeyEq(*panel);
    // ENTER's tag: "⮐" where the tooltips' font can draw it, else "↵" (the
    // fonts of this test's machine have no "⮐").
    const bool drawable = QFontMetrics(QToolTip::font()).inFont(QChar(0x2B90));
    EXPECT_EQ(panel->Key(kIdxEnter)->toolTip(), QString::fromUtf8(drawable ? "⮐" : "↵"));
    EXPECT_EQ(Settings_Vars::keyAsciiEquiv->at(13), kIdxEnter) << "the equivalent itself is kept";
    EXPECT_EQ(panel->Key(kIdxSto)->toolTip(), "s");
    EXPECT_EQ(panel->Key(kIdxRcl)->toolTip(), "r");
    EXPECT_EQ(panel->Key(kIdxG)->toolTip(), "g");
}

} // namespace
