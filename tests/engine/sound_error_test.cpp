/*
 * Checks the sound, error report and alert paths of Global_Methods against the fixture's recording
 * tape and system services. PlaySound maps a sound kind to a file and a volume: the click and
 * effect switches can silence their kinds, while the error kind has no switch. RaiseError stores a
 * title and message that ShowErrorMessage later prints, speaks and shows in an alert before
 * clearing bError. Two local doubles take the place of objTape and objSystem. One logs the order
 * of the outputs with the flag's state, and the other holds its alert open to show that key
 * releases do not report the error a second time.
 */
#include "support/engine_fixture.h"

#include "engine/keyboard.h"

using SoundsAndErrors = EngineTest;
using Sound = std::pair<std::string, int>;

TEST_F(SoundsAndErrors, SwitchesAndVolumesFollowTheSoundKind) {
    Settings_Vars::iClickVol = 30;
    Settings_Vars::iEffVol = 70;
    // Kinds 0 and 1 play at the click volume, and kinds 2 and 6 at the effect volume.
    Global_Methods::PlaySound(0);
    Global_Methods::PlaySound(1);
    Global_Methods::PlaySound(2);
    Global_Methods::PlaySound(6);
    Settings_Vars::bClickSnd = false;
    Settings_Vars::bEffSnd = false;
    // With both switches off these two calls play nothing, so the expected list has no entries for
    // them.
    Global_Methods::PlaySound(0);
    Global_Methods::PlaySound(2);
    // The error sound has no switch: -1, 7 and -5 all play it.
    Global_Methods::PlaySound(-1);
    Global_Methods::PlaySound(7);
    Settings_Vars::iEffVol = 0;
    // A volume of zero still plays the error sound, at 0.
    Global_Methods::PlaySound(-5);
    // A volume from a hand-edited file is held to 0..100.
    Settings_Vars::iEffVol = 5000;
    // 5000 comes out as 100 in the last expected entry.
    Global_Methods::PlaySound(-1);
    EXPECT_EQ(sys.sounds, (std::vector<Sound>{{"Click.wav", 30},
                                              {"ClickUp.wav", 30},
                                              {"Glass.wav", 70},
                                              {"TypeReturn.wav", 70},
                                              {"Error.wav", 70},
                                              {"Error.wav", 70},
                                              {"Error.wav", 0},
                                              {"Error.wav", 100}}));
}

TEST_F(SoundsAndErrors, ReportShowsTheLastOfTwoFailuresOnceAndKeepsTheTexts) {
    Global_Variables::bPrint = true;
    Settings_Vars::bSpeak = true;
    Settings_Vars::bEffSnd = false;
    Global_Methods::RaiseError("ERROR: '÷' operation", "Division by 0.0");
    // The second RaiseError overwrites the first, so only the LN texts are reported.
    Global_Methods::RaiseError("ERROR: 'LN' calculation", "Invalid argument");

    Global_Methods::ShowErrorMessage();

    // The tape row wraps the title in stars and leaves the value column empty.
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"*ERROR: 'LN' calculation*", ""}}));
    EXPECT_EQ(sys.spoken, (std::vector<std::string>{"ERROR: 'LN' calculation\nInvalid argument"}));
    // Speech and the alert both get the title, a newline, then the message.
    EXPECT_EQ(sys.alerts, sys.spoken);
    // Reporting clears bError but keeps errTitle and errMsg.
    EXPECT_FALSE(Global_Variables::bError);
    EXPECT_EQ(Global_Variables::errTitle, "ERROR: 'LN' calculation");
    EXPECT_EQ(Global_Variables::errMsg, "Invalid argument");
}

TEST_F(SoundsAndErrors, QuietReportOnlyShowsTheAlert) {
    // With printing and speech off, only the alert appears; two empty texts still join into a
    // single newline.
    Global_Methods::RaiseError("", "");
    Global_Methods::ShowErrorMessage();
    EXPECT_TRUE(tape.rows.empty());
    EXPECT_TRUE(sys.spoken.empty());
    EXPECT_EQ(sys.alerts, (std::vector<std::string>{"\n"}));
}

namespace {

// Records tape rows, speech and the alert in one list, with the error flag
// as each saw it.
class OrderedReport final : public TapeContainer, public SystemServices {
  public:
    std::vector<std::string> log;
    // Only the key text is logged; the value column is ignored.
    void PrintKey(const std::string& keys, const std::string&) override {
        log.push_back("tape " + keys + Flag());
    }
    void PlaySound(const std::string&, int) override {}
    void Speak(const std::string& text) override { log.push_back("speak " + text + Flag()); }
    void ShowStopAlert(const std::string& text) override { log.push_back("alert " + text + Flag()); }

  private:
    // Tags each entry with bError as it stood at the call, which is how the test sees when the
    // flag is cleared.
    static std::string Flag() { return Global_Variables::bError ? " (pending)" : " (cleared)"; }
};

} // namespace

TEST_F(SoundsAndErrors, ReportPrintsThenSpeaksThenShowsTheAlertAndClearsTheFlagLast) {
    OrderedReport report;
    Global_Variables::objTape = &report;
    Global_Variables::objSystem = &report;
    Global_Variables::bPrint = true;
    Settings_Vars::bSpeak = true;
    Global_Methods::RaiseError("ERROR: '÷' operation", "Division by 0.0");

    Global_Methods::ShowErrorMessage();

    // All three outputs see the flag still pending, so bError is cleared only after the alert is
    // shown.
    EXPECT_EQ(report.log, (std::vector<std::string>{
                              "tape *ERROR: '÷' operation* (pending)",
                              "speak ERROR: '÷' operation\nDivision by 0.0 (pending)",
                              "alert ERROR: '÷' operation\nDivision by 0.0 (pending)",
                          }));
    EXPECT_FALSE(Global_Variables::bError);
}

TEST_F(SoundsAndErrors, EmptyTitlePrintsTwoStars) {
    Global_Variables::bPrint = true;
    Global_Methods::RaiseError("", "Division by 0.0");
    Global_Methods::ShowErrorMessage();
    // An empty title still gets both stars.
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"**", ""}}));
    EXPECT_EQ(sys.alerts, (std::vector<std::string>{"\nDivision by 0.0"}));
}

namespace {

// An alert that stays open until the test closes it, as the queued one of
// the front end does.
class LingeringAlert final : public SystemServices {
  public:
    std::vector<std::string> alerts;
    // Stays true after ShowStopAlert until the test resets it, standing for an alert the user has
    // not yet closed.
    bool open = false;
    void PlaySound(const std::string&, int) override {}
    void Speak(const std::string&) override {}
    void ShowStopAlert(const std::string& text) override {
        alerts.push_back(text);
        open = true;
    }
    bool AlertOpen() const override { return open; }
};

} // namespace

TEST_F(SoundsAndErrors, AnErrorStaysPendingWhileItsAlertIsOpenAndIsReportedOnce) {
    LingeringAlert alert;
    Global_Variables::objSystem = &alert;
    Global_Variables::bPrint = true;
    Global_Methods::RaiseError("ERROR: '÷' operation", "Division by 0.0");
    // ReleaseKey reports the pending error, but the flag stays set because the alert is still
    // open.
    Calculator::ReleaseKey();
    EXPECT_TRUE(Global_Variables::bError);
    // More releases while it is open report nothing more.
    Calculator::ReleaseKey();
    Calculator::ReleaseKey();
    EXPECT_EQ(alert.alerts, std::vector<std::string>{"ERROR: '÷' operation\nDivision by 0.0"});
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"*ERROR: '÷' operation*", ""}}));

    alert.open = false;
    // AlertClosed clears the flag once the alert is shut; the release after it finds no error and
    // adds no alert.
    Global_Methods::AlertClosed();
    EXPECT_FALSE(Global_Variables::bError);
    Calculator::ReleaseKey();
    EXPECT_EQ(alert.alerts.size(), 1u);
}
