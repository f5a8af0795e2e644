// The panel as a widget: its controls, their placement, the refresh applied
// to them, the key and timer seams, and the display's context menu.
#include "support/panel_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/entry.h"
#include "engine/key_dispatcher.h"
#include "engine/stack_keys.h"
#include "engine/tvm_brain.h"
#include "panel/calc_container.h"
#include "panel/panel_geometry.h"
#include "pictures/pictures.h"
#include "support/screen_grab.h"
#include "toolkit/guarded.h"
#include "toolkit/resources.h"

namespace {

struct InputLog {
    std::vector<std::string> events;
};

class RecordingInput final : public Gui::PanelInput {
  public:
    explicit RecordingInput(InputLog& log) : log_(log) {}
    void kbdDown(int index) override { log_.events.push_back("down " + std::to_string(index)); }
    void kbdUp(int index) override { log_.events.push_back("up " + std::to_string(index)); }
    void RSTimer_Action() override { log_.events.push_back("run tick"); }
    void PSETimer_Action() override { log_.events.push_back("pause tick"); }

  private:
    InputLog& log_;
};

class ThrowingInput final : public Gui::PanelInput {
  public:
    void kbdDown(int) override { throw std::runtime_error("press failed"); }
    void kbdUp(int) override { throw std::runtime_error("release failed"); }
    void RSTimer_Action() override { throw std::runtime_error("tick failed"); }
    void PSETimer_Action() override {}
};

// Answers the display's menu with a fixed item ("" dismisses it).
class AnsweringMenu final : public Gui::DisplayMenu {
  public:
    explicit AnsweringMenu(QString item) : item_(std::move(item)) {}
    void Open(const QPoint&, std::function<void(const QString&)> chosen) override {
        if (!item_.isEmpty())
            chosen(item_);
    }

  private:
    QString item_;
};

class PanelTest : public PanelFixture {
  protected:
    void LayOut(double scale) {
        Global_Variables::scrScale = scale;
        panel->resize(static_cast<int>(2400 * scale), static_cast<int>(1400 * scale));
        panel->UpdateLayout();
    }

    void Choose(const char* item) {
        panel->SetDisplayMenu(std::make_unique<AnsweringMenu>(QString::fromUtf8(item)));
        panel->Display_MouseDown(QPoint(0, 0));
    }

    static void Type(const char* digits) {
        for (const char* d = digits; *d != '\0'; ++d)
            Calculator::Key0_9(*d - '0');
    }
};

TEST_F(PanelTest, ControlsAfterConstruction) {
    for (int i = 0; i < 39; ++i) {
        EXPECT_EQ(panel->Key(i)->Index(), i);
        EXPECT_FALSE(panel->Key(i)->down);
        EXPECT_EQ(panel->Key(i)->parentWidget(), panel.get());
    }
    for (int i = 0; i <= 16; ++i)
        EXPECT_EQ(panel->Key(i)->Code, i);
    EXPECT_EQ(panel->Key(17)->Code, 20);
    EXPECT_EQ(panel->Key(24)->Code, 30);
    EXPECT_EQ(panel->Key(30)->Code, 36);
    EXPECT_EQ(panel->Key(31)->Code, 40);
    EXPECT_EQ(panel->Key(37)->Code, 48);
    EXPECT_EQ(panel->Key(38)->Code, 49);

    EXPECT_EQ(panel->lblSequence()->text(), "STO+_");
    EXPECT_EQ(panel->lblBeg()->text(), "BEGIN");
    EXPECT_EQ(panel->lblMDY()->text(), "M.DY");
    for (Gui::custLBL* label : {panel->lblSequence(), panel->lblPrgm(), panel->lblOdd(), panel->lblMDY(),
                                panel->lblG(), panel->lblF(), panel->lblBeg()}) {
        EXPECT_EQ(label->parentWidget(), panel->backFrame());
        EXPECT_EQ(label->FontSize, 40.0f);
        EXPECT_EQ(label->TextSize(), 46.0f);
    }
    EXPECT_EQ(panel->Display()->parentWidget(), panel->backFrame());
    EXPECT_FALSE(panel->kbdFon()->isVisibleTo(panel.get()));
    EXPECT_TRUE(panel->kbdNormal()->isVisibleTo(panel.get()));

    EXPECT_FALSE(panel->RSTimer()->isActive());
    EXPECT_FALSE(panel->PSETimer()->isActive());
    EXPECT_EQ(panel->RSTimer()->interval(), 100);
    EXPECT_EQ(panel->PSETimer()->interval(), 2000);
    EXPECT_TRUE(panel->dspPic().isNull());
}

TEST_F(PanelTest, OneInstance) {
    Gui::CalcContainer* first = Gui::CalcContainer::getInstance();
    EXPECT_EQ(Gui::CalcContainer::getInstance(), first);
    delete first;
    Gui::CalcContainer* again = Gui::CalcContainer::getInstance();
    EXPECT_NE(again, nullptr);
    delete again;
}

TEST_F(PanelTest, OpensOnceWhenFirstShownWithTheDisplayTextAsItStands) {
    EXPECT_TRUE(panel->Key(7)->picNor.isNull());
    SetStack(5);
    Calculator::dspLine = "  RUNNIN9  "; // not X's text: the open draws it as it stands
    LayOut(0.3);
    panel->show();
    ASSERT_FALSE(panel->dspPic().isNull());
    const QImage opened = panel->dspPic();
    EXPECT_FALSE(panel->Key(7)->picNor.isNull()) << "the key faces are cut when the panel opens";

    Gui::CalcContainer reference;
    reference.DspNumber("  RUNNIN9  ");
    EXPECT_EQ(opened, reference.dspPic());

    panel->hide();
    Calculator::dspLine = " 5.00";
    panel->show();
    EXPECT_EQ(panel->dspPic(), opened) << "the open event runs only once";
    panel->hide();
}

TEST_F(PanelTest, LayoutAtFirstStartScale) {
    LayOut(0.3);
    EXPECT_EQ(panel->backFrame()->geometry(), QRect(0, 0, 720, 132));
    EXPECT_EQ(panel->Display()->geometry(), QRect(27, 36, 348, 48));
    EXPECT_EQ(panel->lblF()->geometry(), QRect(75, 88, 21, 15));
    EXPECT_EQ(panel->lblF()->TextSize(), 12.0f);
    EXPECT_EQ(panel->Key(30)->geometry(), QRect(367, 291, 55, 111));
    EXPECT_EQ(panel->Key(0)->geometry(), QRect(438, 360, 55, 42));
    EXPECT_EQ(panel->kbdNormal()->geometry(), QRect(0, 132, 720, 288));
    EXPECT_EQ(panel->kbdFon()->geometry(), QRect(0, 132, 720, 288));

    // Sixteen digits widen the display; the layout itself is repeatable.
    Settings_Vars::nDigits = 16;
    LayOut(0.3);
    EXPECT_EQ(panel->Display()->geometry(), QRect(27, 36, 528, 48));
    LayOut(1.0);
    EXPECT_EQ(panel->Display()->geometry(), QRect(90, 120, 1760, 160));
    EXPECT_EQ(panel->lblMDY()->TextSize(), 40.0f);
}

TEST_F(PanelTest, PressesReachTheKeyUnderThePointer) {
    InputLog log;
    panel->SetInput(std::make_unique<RecordingInput>(log));
    LayOut(1.0);
    // ENTER's lower half, beside the 0 key, is ENTER.
    QWidget* enter = panel->childAt(1300, 1300);
    ASSERT_EQ(enter, panel->Key(30));
    QTest::mousePress(enter, Qt::LeftButton);
    QTest::mouseRelease(enter, Qt::LeftButton);
    EXPECT_EQ(log.events, (std::vector<std::string>{"down 30", "up 30"}));
    // The gaps between keys and the keyboard outside the grid are no key.
    for (const QPoint gap : {QPoint(1430, 1000), QPoint(1500, 900), QPoint(20, 600), QPoint(1300, 480)})
        EXPECT_EQ(panel->childAt(gap), panel->kbdNormal()) << gap.x() << "," << gap.y();
}

TEST_F(PanelTest, WithoutAnInputAKeyOnlyShowsItselfHeld) {
    panel->kbdDown(5);
    EXPECT_TRUE(panel->Key(5)->down);
    panel->kbdUp(5);
    EXPECT_FALSE(panel->Key(5)->down);
    panel->kbdDown(39); // no such key
    panel->kbdDown(-1);
}

TEST_F(PanelTest, NoFailureLeavesAHandler) {
    std::vector<QString> reported;
    Gui::SetFailureReport(
        [&](const QString& where, const QString& what) { reported.push_back(where + ": " + what); });
    panel->SetInput(std::make_unique<ThrowingInput>());
    LayOut(0.3);
    QTest::mousePress(panel->Key(7), Qt::LeftButton);
    QTest::mouseRelease(panel->Key(7), Qt::LeftButton);
    panel->RSTimer_Action();
    Gui::SetFailureReport(nullptr);
    EXPECT_EQ(reported, (std::vector<QString>{"key press: press failed", "key release: release failed",
                                              "run timer: tick failed"}));
}

TEST_F(PanelTest, TimersStartStopAndTick) {
    InputLog log;
    panel->SetInput(std::make_unique<RecordingInput>(log));
    panel->StartRunTimer();
    EXPECT_TRUE(panel->RSTimer()->isActive());
    EXPECT_FALSE(panel->RSTimer()->isSingleShot());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return std::count(log.events.begin(), log.events.end(), "run tick") >= 2; }));
    panel->StopRunTimer();
    EXPECT_FALSE(panel->RSTimer()->isActive());

    panel->StartPauseTimer();
    EXPECT_TRUE(panel->PSETimer()->isActive());
    EXPECT_TRUE(panel->PSETimer()->isSingleShot());
    panel->StopPauseTimer();
    EXPECT_FALSE(panel->PSETimer()->isActive());
}

TEST_F(PanelTest, RefreshAppliesTheLook) {
    LayOut(0.3);
    Calculator::LastFn = "42";
    Calculator::lblSeq = "";
    Calculator::Fin->Odd = true;
    Settings_Vars::iDspBrth = 6;
    panel->UpdateDisplay();
    EXPECT_TRUE(panel->lblF()->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->lblG()->isVisibleTo(panel.get()));
    EXPECT_TRUE(panel->kbdFon()->isVisibleTo(panel.get()));
    EXPECT_TRUE(panel->lblOdd()->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->lblPrgm()->isVisibleTo(panel.get()));
    EXPECT_EQ(panel->lblBeg()->text(), "END");
    EXPECT_EQ(panel->lblSequence()->text(), "");
    EXPECT_EQ(Global_Variables::colorDsp, (Rgb{174, 191, 150}));
    EXPECT_EQ(panel->dspPic().size(), QSize(1080, 138));

    Global_Variables::bOFF = true;
    Calculator::Fin->Begin = true;
    panel->UpdateDisplay();
    EXPECT_FALSE(panel->Display()->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->kbdFon()->isVisibleTo(panel.get()));
    for (Gui::custLBL* label : {panel->lblSequence(), panel->lblPrgm(), panel->lblOdd(), panel->lblMDY(),
                                panel->lblG(), panel->lblF(), panel->lblBeg()})
        EXPECT_FALSE(label->isVisibleTo(panel.get())) << label->objectName().toStdString();
    EXPECT_EQ(panel->lblBeg()->text(), "END") << "texts are left while off";
    EXPECT_EQ(Global_Variables::colorDsp, (Rgb{105, 115, 90}));

    Global_Variables::bOFF = false;
    Calculator::LastFn = "43";
    panel->UpdateDisplay();
    EXPECT_TRUE(panel->Display()->isVisibleTo(panel.get()));
    EXPECT_TRUE(panel->lblG()->isVisibleTo(panel.get()));
    EXPECT_FALSE(panel->lblF()->isVisibleTo(panel.get()));
    EXPECT_EQ(panel->lblBeg()->text(), "BEGIN");
}

// A refresh repaints only the keys whose look or faces changed; the screen
// must still show every key as it looks now, as a fresh paint of the whole
// panel does.
TEST_F(PanelTest, AfterEachRefreshTheScreenShowsEveryKeyAsItLooksNow) {
    LayOut(0.3);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    struct Step {
        const char* rule;
        std::function<void()> change;
    };
    const Step steps[] = {
        {"g pending: every key but f shows its g face", [] { Calculator::LastFn = "43"; }},
        {"g used up", [] { Calculator::LastFn.clear(); }},
        {"f pending: the f key lit", [] { Calculator::LastFn = "42"; }},
        {"a key down, the f used up",
         [this] {
             Calculator::LastFn.clear();
             panel->Key(5)->down = true;
         }},
        {"the key up again", [this] { panel->Key(5)->down = false; }},
        {"CLX deletes digits: CLX and minus take new faces",
         [this] {
             Settings_Vars::bDelDigit = true;
             panel->UpdKeyImgs();
         }},
        {"g pending over the new faces", [] { Calculator::LastFn = "43"; }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.rule);
        step.change();
        panel->UpdateDisplay();
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return ScreenGrab::OnScreen(*panel) == ScreenGrab::FreshPaint(*panel); }, 2000));
    }
}

TEST_F(PanelTest, AnnunciatorsShowTheirTextsExactlyAsStored) {
    // A date format loaded from a memory file can hold any text; markup in it
    // is shown as it stands, never interpreted.
    LayOut(1.0);
    Settings_Vars::fDate = "Y";
    panel->UpdateDisplay();
    const int plainWidth = panel->lblMDY()->sizeHint().width();
    Settings_Vars::fDate = "<b></b><i></i>Y";
    Calculator::lblSeq = "<b></b><i></i>Y";
    panel->UpdateDisplay();
    EXPECT_GT(panel->lblMDY()->sizeHint().width(), 3 * plainWidth);
    EXPECT_GT(panel->lblSequence()->sizeHint().width(), 3 * plainWidth);
}

// Every prompt the prefix keys can leave: walked from no pending prefix
// through every key that keeps one pending.
std::set<std::string> AllPrompts() {
    std::set<std::string> prompts;
    std::set<std::pair<std::string, std::string>> seen;
    std::vector<KeyDispatch::State> pending{KeyDispatch::State{}};
    while (!pending.empty()) {
        const KeyDispatch::State state = pending.back();
        pending.pop_back();
        for (int index = 0; index < KeyDispatch::kKeyCount; ++index) {
            const auto decision = KeyDispatch::Decide(KeyDispatch::CodeOfIndex(index), state);
            if (decision.kind != KeyDispatch::Kind::Prefix) {
                continue;
            }
            prompts.insert(decision.lblSeq);
            if (seen.insert({decision.lastFn, decision.parVal}).second) {
                KeyDispatch::State next = state;
                next.lastFn = decision.lastFn;
                next.parVal = decision.parVal;
                pending.push_back(next);
            }
        }
    }
    return prompts;
}

// A prompt wider than its label at the label's text size is drawn smaller,
// never cut at either end; one that fits keeps the text size.
TEST_F(PanelTest, EveryPromptShowsWholeAtEveryScale) {
    const std::set<std::string> prompts = AllPrompts();
    for (const char* prompt : {"GTO 0__", "GTO 00_", "GTO .12_", "GTO.___", "RCL G _", "STO÷_", "FIX _"}) {
        ASSERT_EQ(prompts.count(prompt), 1u) << prompt;
    }
    ASSERT_GT(prompts.size(), 200u);
    // Maximum Size on a 1600 x 1000 screen without panels.
    const double maximum = std::min(1600.0 / 2400, (1000.0 - 60) / 1400);
    const std::pair<const char*, double> scales[] = {
        {"0.25", 0.25}, {"0.3", 0.3}, {"1", 1.0}, {"Maximum", maximum}};
    for (const auto& [name, scale] : scales) {
        SCOPED_TRACE(name);
        LayOut(scale);
        Gui::custLBL* label = panel->lblSequence();
        const double nominal = PanelGeometry::LabelTextSize(40.0f, scale);
        // The refresh hands the prompt to the label as it stands.
        Calculator::lblSeq = "GTO .12_";
        panel->UpdateDisplay();
        ASSERT_EQ(label->text(), QStringLiteral("GTO .12_"));
        for (const std::string& prompt : prompts) {
            label->SetText(QString::fromStdString(prompt));
            const QFontMetricsF metrics(label->font(), label);
            const double wide = std::max(metrics.horizontalAdvance(label->text()),
                                         metrics.boundingRect(label->text()).width());
            EXPECT_LE(wide, label->contentsRect().width()) << prompt;
            const double pixels = label->font().pointSizeF() * label->logicalDpiY() / 72.0;
            EXPECT_LE(pixels, nominal + 0.01) << prompt;
            EXPECT_GT(pixels, nominal * 0.5) << prompt << ": far smaller than it needs";
        }
        // A short prompt fits at the text size itself.
        Calculator::lblSeq = "STO_";
        panel->UpdateDisplay();
        EXPECT_NEAR(label->font().pointSizeF() * label->logicalDpiY() / 72.0, nominal, 0.01);
        EXPECT_EQ(label->TextSize(), static_cast<float>(nominal));
        EXPECT_EQ(label->width(), static_cast<int>(160 * scale)) << "the design is not widened";
    }
    const QString grab = qEnvironmentVariable("Q7N_GRAB_DIR");
    if (!grab.isEmpty()) {
        LayOut(0.3);
        Calculator::lblSeq = "GTO .12_";
        panel->UpdateDisplay();
        panel->grab().save(QDir(grab).filePath(QStringLiteral("prompt_0.3.png")));
    }
}

TEST_F(PanelTest, DisplayPictureFollowsTheDigitCountWithinItsRange) {
    const struct {
        int64_t digits;
        int width;
    } cases[] = {{10, 1080}, {13, 1380}, {16, 1680}, {17, 1680}, {1000, 1680}, {0, 1080}, {-3, 1080}};
    for (const auto& c : cases) {
        Settings_Vars::nDigits = c.digits;
        panel->DspNumber("  RUNNIN9  ");
        EXPECT_EQ(panel->dspPic().size(), QSize(c.width, 138)) << c.digits << " digits";
    }
}

TEST_F(PanelTest, DisplayPictureKeepsUnusedCellsTransparent) {
    Settings_Vars::nDigits = 16;
    panel->DspNumber("  RUNNIN9  ");
    const QImage& picture = panel->dspPic();
    // Cells 11 to 16 (x 1080 on) hold nothing.
    for (int x = 1080; x < picture.width(); x += 7)
        for (int y = 0; y < picture.height(); y += 5)
            ASSERT_EQ(qAlpha(picture.pixel(x, y)), 0) << x << "," << y;
}

// Every key paints once with the prefix pending, as after a press of g or f:
// what makes it take its lit face.
void ShowLitFaces(Gui::CalcContainer& panel, const char* prefix) {
    Calculator::LastFn = prefix;
    for (int i = 0; i < 39; ++i)
        panel.Key(i)->grab();
    Calculator::LastFn.clear();
}

TEST_F(PanelTest, KeyFacesAreCutAtDesignSize) {
    panel->UpdKeyImgs();
    for (int i = 0; i < 39; ++i) {
        const QSize design(185, i == 30 ? 370 : 140);
        EXPECT_EQ(panel->Key(i)->picNor.size(), design) << i;
        EXPECT_TRUE(panel->Key(i)->picSel.isNull()) << i << ": lit only once a prefix shows it";
    }
    ShowLitFaces(*panel, "43");
    ShowLitFaces(*panel, "42");
    for (int i = 0; i < 39; ++i)
        EXPECT_EQ(panel->Key(i)->picSel.size(), QSize(185, i == 30 ? 370 : 140)) << i;
}

TEST_F(PanelTest, CopyWritesXWithAPointAndLeavesEntryOpen) {
    Settings_Vars::decSep = ",";
    Settings_Vars::thSep = ".";
    Type("12");
    Calculator::Key48();
    Type("5");
    Choose("Copy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "12.5");
    EXPECT_TRUE(Calculator::bEdit) << "Copy leaves number entry open";
    Type("3");
    EXPECT_EQ(Calculator::Stk[1], 12.53);
}

TEST_F(PanelTest, PasteLiftsAfterAnOperationButNotAfterEnter) {
    Global_Variables::bPrint = true;
    SetStack(1, 2, 3, 4);
    QGuiApplication::clipboard()->setText(" 2.5e3 ");
    Choose("Paste"); // lift is on after start-up
    EXPECT_EQ(Calculator::Stk[1], 2500);
    EXPECT_EQ(Calculator::Stk[2], 1);
    EXPECT_EQ(Calculator::Stk[4], 3) << "T is lost in the lift";
    EXPECT_EQ(tape.rows, (std::vector<TapeRow>{{"Paste", " 2,500.00"}}));

    Calculator::Key36(); // ENTER: no lift for the next entry
    QGuiApplication::clipboard()->setText("-7");
    Choose("Paste");
    EXPECT_EQ(Calculator::Stk[1], -7);
    EXPECT_EQ(Calculator::Stk[2], 2500);
    EXPECT_TRUE(Calculator::bLift);
}

TEST_F(PanelTest, PasteOfTextThatIsNoFiniteNumberChangesNothing) {
    Global_Variables::bPrint = true;
    SetStack(1, 2, 3, 4);
    Type("12");
    sys.sounds.clear();
    for (const char* text : {"", "abc", "12abc", "inf", "nan", "1e999"}) {
        QGuiApplication::clipboard()->setText(QString::fromUtf8(text));
        Choose("Paste");
        EXPECT_EQ(Calculator::Stk[1], 12) << text;
        EXPECT_EQ(Calculator::Stk[2], 1) << text;
        EXPECT_TRUE(Calculator::bEdit) << text << ": entry stays open";
    }
    EXPECT_TRUE(tape.rows.empty());
    ASSERT_EQ(sys.sounds.size(), 6u);
    for (const auto& sound : sys.sounds)
        EXPECT_EQ(sound.first, "Error.wav");
    Calculator::Key0_9(3);
    EXPECT_EQ(Calculator::Stk[1], 123);
}

TEST_F(PanelTest, ClearFromTheMenuLeavesLiftOn) {
    SetStack(5, 6);
    Choose("Clear");
    EXPECT_EQ(Calculator::Stk[1], 0);
    EXPECT_TRUE(Calculator::bLift);
    EXPECT_EQ(Calculator::LastFn, "");
    Calculator::Key0_9(4);
    EXPECT_EQ(Calculator::Stk[1], 4);
    EXPECT_EQ(Calculator::Stk[2], 0) << "the next number lifts over the 0";
}

TEST_F(PanelTest, CopyFromTheMenuLeavesTheStackLiftAsItWas) {
    SetStack(5, 6);
    Calculator::Key36(); // ENTER: the next number writes over X
    Choose("Copy");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("5"));
    Calculator::Key0_9(4);
    EXPECT_EQ(Calculator::Stk[1], 4);
    EXPECT_EQ(Calculator::Stk[2], 5) << "no lift: the copy of 5 left ENTER's state";
    EXPECT_EQ(Calculator::Stk[3], 6);
}

TEST_F(PanelTest, DismissedMenuLeavesEntryOpen) {
    Type("12");
    Choose("");
    Calculator::Key0_9(3);
    EXPECT_EQ(Calculator::Stk[1], 123);
}

} // namespace

// `face` drawn into a key of `size` as the key paints a face of another size:
// smoothly scaled, the whole face into the whole key.
QImage ScaledAsAKeyPaints(const QImage& face, QSize size) {
    QImage drawn(size, QImage::Format_ARGB32_Premultiplied);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(QPoint(0, 0), size), face);
    return drawn;
}

// The faces come from the keyboard pictures of the resource folder, cut at
// each key's rectangle moved up by the frame's 440. The pictures are held as
// copies: the cache lets go of those whose faces are all they are for.
class KeyFacesTest : public PanelTest {
  protected:
    static std::optional<QImage> Keyboard(const char* name) {
        const QImage* picture = Gui::PictureCache::Shared().Get(name);
        return picture != nullptr ? std::optional<QImage>(*picture) : std::nullopt;
    }
};

TEST_F(KeyFacesTest, CutFromTheirKeyboardPictures) {
    const auto normal = Keyboard("KxCxN");
    const auto g = Keyboard("KxCxG");
    const auto f = Keyboard("KxCxF");
    const auto deleteNormal = Keyboard("KxDxN");
    const auto deleteG = Keyboard("KxDxG");
    if (!normal || !g || !f || !deleteNormal || !deleteG)
        GTEST_SKIP() << "keyboard pictures not generated";
    const QRect clx(990, 530, 185, 140), minus(2165, 530, 185, 140), enter(1225, 530, 185, 370),
        fKey(285, 760, 185, 140), seven(1460, 70, 185, 140);

    panel->UpdKeyImgs();
    ShowLitFaces(*panel, "43");
    ShowLitFaces(*panel, "42");
    EXPECT_EQ(panel->Key(7)->picNor, normal->copy(seven));
    EXPECT_EQ(panel->Key(7)->picSel, g->copy(seven));
    EXPECT_EQ(panel->Key(30)->picNor, normal->copy(enter));
    EXPECT_EQ(panel->Key(30)->picSel, g->copy(enter));
    EXPECT_EQ(panel->Key(33)->picNor, normal->copy(fKey));
    EXPECT_EQ(panel->Key(33)->picSel, f->copy(fKey)) << "the f key lights from the f keyboard";
    EXPECT_EQ(panel->Key(29)->picNor, normal->copy(clx));
    EXPECT_EQ(panel->Key(24)->picSel, g->copy(minus));

    Settings_Vars::bDelDigit = true; // CLX deletes digits: only CLX and minus change
    panel->UpdKeyImgs();
    ShowLitFaces(*panel, "43");
    ShowLitFaces(*panel, "42");
    EXPECT_EQ(panel->Key(29)->picNor, deleteNormal->copy(clx));
    EXPECT_EQ(panel->Key(29)->picSel, deleteG->copy(clx));
    EXPECT_EQ(panel->Key(24)->picNor, deleteNormal->copy(minus));
    EXPECT_EQ(panel->Key(24)->picSel, deleteG->copy(minus));
    EXPECT_EQ(panel->Key(33)->picSel, f->copy(fKey));
    EXPECT_EQ(panel->Key(7)->picNor, normal->copy(seven));

    Settings_Vars::bDelDigit = false; // and back, as if never left
    panel->UpdKeyImgs();
    ShowLitFaces(*panel, "43");
    EXPECT_EQ(panel->Key(29)->picNor, normal->copy(clx));
    EXPECT_EQ(panel->Key(24)->picSel, g->copy(minus));
}

// Once the panel has been drawn, the f and g keyboards are read and their
// faces cut off the event loop, so the first f and g presses read nothing;
// then no keyboard picture is kept: the faces and the keyboards drawn whole
// have pixels of their own. Each keyboard is read once, the delete-digit
// ones only when that mode is turned on, however often the setting changes.
class PreparedFacesTest : public KeyFacesTest {
  protected:
    void SetUp() override {
        KeyFacesTest::SetUp();
        Gui::PictureCache::SetSharedFolder(Resources::Folder()); // nothing read yet
    }
    void TearDown() override {
        panel.reset();
        Gui::PictureCache::SetSharedFolder(Resources::Folder());
        KeyFacesTest::TearDown();
    }

    std::vector<int> Reads() const {
        std::vector<int> counts;
        for (const char* name : {"KxCxN", "KxCxG", "KxCxF", "KxDxN", "KxDxG"})
            counts.push_back(Gui::PictureCache::Shared().Reads(name));
        return counts;
    }

    // Shows the panel and waits for the worker's faces to be taken over.
    void ShowAndPrepare() {
        LayOut(0.3);
        panel->show();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            Gui::PictureCache& shared = Gui::PictureCache::Shared();
            return shared.Reads("KxCxG") == 1 && shared.Reads("KxCxF") == 1 &&
                   shared.IfKept("KxCxN") == nullptr;
        }));
    }

    static bool AnyKept() {
        for (const char* name : {"KxCxN", "KxCxG", "KxCxF", "KxDxN", "KxDxG"})
            if (Gui::PictureCache::Shared().IfKept(name) != nullptr)
                return true;
        return false;
    }
};

TEST_F(PreparedFacesTest, EachKeyboardIsReadOnceAndLetGo) {
    if (!QFileInfo::exists(QDir(Resources::Folder()).filePath("KxDxG.bmp")))
        GTEST_SKIP() << "keyboard pictures not generated";
    ShowAndPrepare();
    EXPECT_EQ(Reads(), (std::vector<int>{1, 1, 1, 0, 0})) << "the normal, g and f keyboards";
    EXPECT_FALSE(AnyKept());

    ShowLitFaces(*panel, "43");
    ShowLitFaces(*panel, "42");
    panel->kbdFon()->grab();
    EXPECT_EQ(Reads(), (std::vector<int>{1, 1, 1, 0, 0})) << "the first f and g read nothing";

    for (const bool deleteDigit : {true, false, true, false}) {
        Settings_Vars::bDelDigit = deleteDigit;
        panel->UpdKeyImgs();
        ShowLitFaces(*panel, "43");
        ShowLitFaces(*panel, "42");
    }
    EXPECT_EQ(Reads(), (std::vector<int>{1, 1, 1, 1, 1})) << "and the delete-digit keyboards, once each";
    EXPECT_FALSE(panel->Key(24)->picSel.isNull());
    EXPECT_FALSE(AnyKept());
    panel->hide();
}

// The normal faces given pixels of their own off the event loop are the
// ones the keys were drawn with: no key is drawn again for them.
TEST_F(PreparedFacesTest, TakingOverTheNormalFacesRepaintsNoKey) {
    if (!QFileInfo::exists(QDir(Resources::Folder()).filePath("KxCxG.bmp")))
        GTEST_SKIP() << "keyboard pictures not generated";
    ShowAndPrepare();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    for (int index = 0; index < 39; ++index)
        EXPECT_TRUE(panel->Key(index)->ShowsCurrentLook()) << "key " << index;
    panel->hide();
}

// Calls `paint` at each paint of the widget it is installed on.
class PaintSpy final : public QObject {
  public:
    explicit PaintSpy(std::function<void()> paint) : paint_(std::move(paint)) {}

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            paint_();
        return false;
    }

  private:
    std::function<void()> paint_;
};

// A new size reads no keyboard picture in the paint: the keyboard scaled
// before is drawn stretched until the worker has scaled it anew, and the
// canvas is drawn again once that copy is there.
TEST_F(PreparedFacesTest, AResizeDrawsTheOldKeyboardStretchedUntilTheNewOneArrives) {
    if (!QFileInfo::exists(QDir(Resources::Folder()).filePath("KxCxG.bmp")))
        GTEST_SKIP() << "keyboard pictures not generated";
    ShowAndPrepare();
    const std::vector<int> reads = Reads();
    bool paintedAfterTheRead = false;
    PaintSpy spy([&] { paintedAfterTheRead = paintedAfterTheRead || Reads()[0] > reads[0]; });
    panel->kbdNormal()->installEventFilter(&spy);
    LayOut(0.4);
    const QImage stretched = panel->kbdNormal()->grab().toImage();
    EXPECT_EQ(Reads(), reads) << "nothing read by the paint";
    EXPECT_EQ(stretched.size(), QSize(960, 384));

    ASSERT_TRUE(QTest::qWaitFor([&] { return paintedAfterTheRead; }))
        << "read again by the worker, then drawn";
    EXPECT_EQ(Reads()[0], reads[0] + 1);
    const QRect inside(2, 2, 956, 380);
    const QImage expected =
        Gui::SmoothlyScaled(Gui::ReadPicture(Resources::Folder(), "KxCxN").picture, QSize(960, 384))
            .copy(inside)
            .convertToFormat(QImage::Format_RGB32);
    const QImage drawn =
        panel->kbdNormal()->grab().toImage().copy(inside).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(drawn, expected) << "from the new copy";
    EXPECT_NE(stretched.copy(inside).convertToFormat(QImage::Format_RGB32), expected);
    EXPECT_FALSE(AnyKept());
    panel->kbdNormal()->removeEventFilter(&spy);
    panel->hide();
}

// The faces made off the event loop are the ones cut from their pictures,
// each scaled to its key.
TEST_F(PreparedFacesTest, PreparedFacesAreCutFromTheirPicturesAndScaledToTheKey) {
    if (!QFileInfo::exists(QDir(Resources::Folder()).filePath("KxCxG.bmp")))
        GTEST_SKIP() << "keyboard pictures not generated";
    ShowAndPrepare();
    const QImage normal(QDir(Resources::Folder()).filePath("KxCxN.bmp"));
    const QImage g(QDir(Resources::Folder()).filePath("KxCxG.bmp"));
    const QImage f(QDir(Resources::Folder()).filePath("KxCxF.bmp"));
    const QRect enter(1225, 530, 185, 370), fKey(285, 760, 185, 140), seven(1460, 70, 185, 140);
    ShowLitFaces(*panel, "43");
    ShowLitFaces(*panel, "42");
    const auto same = [&](int key, const QImage& face, const QImage& picture, const QRect& cut) {
        return face.convertToFormat(QImage::Format_RGB32) ==
               ScaledAsAKeyPaints(picture.copy(cut), panel->Key(key)->size())
                   .convertToFormat(QImage::Format_RGB32);
    };
    EXPECT_EQ(panel->Key(7)->picNor.size(), QSize(55, 42));
    EXPECT_TRUE(same(7, panel->Key(7)->picNor, normal, seven));
    EXPECT_TRUE(same(7, panel->Key(7)->picSel, g, seven));
    EXPECT_TRUE(same(30, panel->Key(30)->picSel, g, enter));
    EXPECT_TRUE(same(33, panel->Key(33)->picSel, f, fKey));
    panel->hide();
}

// At every scale the keyboard and its keys show exactly what the keys drew
// when each scaled its design-size face as it painted: the keyboard picture
// smoothly scaled to its canvas, each key's face smoothly scaled to its key.
TEST_F(PreparedFacesTest, TheKeyboardLooksAsItsDesignSizeFacesScaledAtEveryScale) {
    if (!QFileInfo::exists(QDir(Resources::Folder()).filePath("KxCxG.bmp")))
        GTEST_SKIP() << "keyboard pictures not generated";
    ShowAndPrepare();
    const QImage normal(QDir(Resources::Folder()).filePath("KxCxN.bmp"));
    for (const double scale : {0.25, 0.3, 0.35, 0.41, 0.5, 0.77, 1.0}) {
        LayOut(scale);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->Faces().Busy(); }));
        const QRect area = panel->kbdNormal()->geometry();
        QImage expected(area.size(), QImage::Format_ARGB32_Premultiplied);
        expected.fill(Qt::transparent);
        {
            QPainter painter(&expected);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRect(QPoint(0, 0), area.size()), normal);
            for (int i = 0; i < 39; ++i) {
                const Gui::KbdKeyMaster* key = panel->Key(i);
                const QRect cut(static_cast<int>(key->oX), static_cast<int>(key->oY) - 440,
                                static_cast<int>(key->oW), static_cast<int>(key->oH));
                painter.drawImage(key->geometry().translated(-area.topLeft()), normal.copy(cut));
            }
        }
        const QImage shown = panel->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
        EXPECT_EQ(shown, expected.convertToFormat(QImage::Format_RGB32)) << "scale " << scale;
    }
    panel->hide();
}

// A drag of the window's corner lays the panel out at one size after
// another: each keyboard picture is read once for the whole burst, whether
// the sizes come while the worker is at the one before or after it is done,
// and again only for a size that comes once the burst has ended.
TEST_F(PreparedFacesTest, ABurstOfResizesReadsEachKeyboardOnce) {
    if (!QFileInfo::exists(QDir(Resources::Folder()).filePath("KxCxG.bmp")))
        GTEST_SKIP() << "keyboard pictures not generated";
    struct Case {
        const char* rule;
        std::vector<double> scales;
        bool waitBetween;
    };
    const Case cases[] = {
        {"sizes while the worker is at the one before", {0.32, 0.34, 0.36, 0.38, 0.4}, false},
        {"the worker done between sizes", {0.32, 0.34, 0.36, 0.38, 0.4}, true},
        {"back to a size of the burst", {0.35, 0.4, 0.35, 0.4}, true},
    };
    ShowAndPrepare();
    panel->Faces().resizeHold = std::chrono::milliseconds(300);
    const auto done = [&] { return QTest::qWaitFor([&] { return !panel->Faces().Busy(); }); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rule);
        const std::vector<int> before = Reads();
        for (const double scale : c.scales) {
            LayOut(scale);
            if (c.waitBetween) {
                ASSERT_TRUE(done());
            }
        }
        ASSERT_TRUE(done());
        EXPECT_EQ(panel->Key(7)->picNor.size(), panel->Key(7)->size()) << "the faces at the last size";
        EXPECT_EQ(Reads(), (std::vector<int>{before[0] + 1, before[1] + 1, before[2] + 1, 0, 0}));
        // The burst ends: what was read for it is let go.
        QTest::qWait(400);
        LayOut(0.3);
        ASSERT_TRUE(done());
        EXPECT_EQ(Reads(), (std::vector<int>{before[0] + 2, before[1] + 2, before[2] + 2, 0, 0}))
            << "a size after the burst reads again";
        QTest::qWait(400);
    }
    EXPECT_FALSE(AnyKept());
    panel->hide();
}

// A copy of the application whose pictures are cut while it runs (as an
// install over it does): what it has read draws on from memory, the panel
// with f and g lit included, and nothing is read again.
TEST_F(PreparedFacesTest, PicturesCutUnderTheRunningPanelChangeNothingItDraws) {
    QTemporaryDir copy;
    for (const char* name : {"DspFrm", "KxCxN", "KxCxF", "KxCxG", "d00", "dpoint", "cBlank"}) {
        const QString file = QString::fromLatin1(name) + QStringLiteral(".bmp");
        if (!QFile::copy(QDir(Resources::Folder()).filePath(file), copy.filePath(file)))
            GTEST_SKIP() << "pictures not generated";
    }
    Gui::PictureCache::SetSharedFolder(copy.path());
    ShowAndPrepare();
    const auto looks = [&] {
        std::vector<QImage> shown;
        for (const char* prefix : {"", "42", "43"}) {
            Calculator::LastFn = prefix;
            panel->UpdateDisplay();
            shown.push_back(panel->grab().toImage());
        }
        Calculator::LastFn.clear();
        panel->UpdateDisplay();
        return shown;
    };
    const std::vector<QImage> before = looks();
    const std::vector<int> reads = Reads();
    for (const QFileInfo& file : QDir(copy.path()).entryInfoList(QDir::Files))
        ASSERT_TRUE(QFile::resize(file.filePath(), 4096));

    const std::vector<QImage> after = looks();
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(after[i], before[i]) << "look " << i;
    EXPECT_EQ(Reads(), reads);

    // A new size, whose keyboard can no longer be read from its file: the
    // keyboard scaled before, stretched, rather than a placeholder.
    LayOut(0.4);
    const QImage keyboard = panel->kbdNormal()->grab().toImage();
    int marked = 0;
    for (int y = 0; y < keyboard.height(); ++y)
        for (int x = 0; x < keyboard.width(); ++x)
            marked += keyboard.pixelColor(x, y) == QColor(220, 40, 160) ? 1 : 0;
    EXPECT_EQ(marked, 0) << "no placeholder's ink";
    EXPECT_EQ(keyboard.size(), QSize(960, 384));
    panel->hide();
}

TEST_F(PanelTest, FrameWindowGrowsWithTheDigitCount) {
    // Below the display, 1700 units from the left: inside the stretched
    // window with 16 digits, on the filler with 10.
    Settings_Vars::iDspBrth = 9;
    const QColor display(210, 230, 180);
    for (const int64_t digits : {int64_t{16}, int64_t{10}}) {
        Settings_Vars::nDigits = digits;
        LayOut(1.0);
        panel->UpdateDisplay();
        const QImage frame = panel->backFrame()->grab().toImage();
        EXPECT_EQ(frame.pixelColor(1700, 300) == display, digits == 16) << digits << " digits";
        EXPECT_EQ(frame.pixelColor(1000, 300), display) << digits << " digits";
        EXPECT_EQ(panel->Display()->width(), 100 * digits + 160);
    }
}

TEST_F(PanelTest, AnyPressOnTheDisplayPopsUpItsMenu) {
    LayOut(0.3);
    panel->show();
    SetStack(42.25);
    for (const Qt::MouseButton button : {Qt::RightButton, Qt::LeftButton}) {
        QTest::mousePress(panel->Display(), button, {}, QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QStringList items;
        for (const QAction* action : menu->actions())
            items << (action->isSeparator() ? QStringLiteral("-") : action->text());
        EXPECT_EQ(items, (QStringList{"Copy", "Paste", "-", "Clear"}));
        QGuiApplication::clipboard()->clear();
        QPointer<QMenu> dropped(menu);
        menu->actions().first()->trigger();
        menu->hide();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), "42.25");
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activePopupWidget() == nullptr; }));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dropped.isNull(); }));
    }
    panel->hide();
}

// Without any picture in the resource folder the panel still draws: each
// picture's place is marked, nothing fails, and the next picture put in place
// is used.
class MissingPicturesTest : public PanelTest {
  protected:
    QTemporaryDir empty;
    void SetUp() override {
        PanelTest::SetUp();
        Gui::PictureCache::SetSharedFolder(empty.path());
    }
    void TearDown() override {
        Gui::PictureCache::SetSharedFolder(Resources::Folder());
        PanelTest::TearDown();
    }
};

TEST_F(MissingPicturesTest, PanelPaintsPlaceholdersAndGoesOn) {
    std::vector<QString> reported;
    Gui::SetFailureReport(
        [&](const QString& where, const QString& what) { reported.push_back(where + what); });
    LayOut(1.0);
    panel->Event_Open();
    panel->UpdateDisplay();
    const QImage image = panel->grab().toImage();
    Gui::SetFailureReport(nullptr);
    EXPECT_TRUE(reported.empty());

    // Every key has a face of its design size with something drawn on it.
    for (int i = 0; i < 39; ++i) {
        const QImage& face = panel->Key(i)->picNor;
        ASSERT_EQ(face.size(), QSize(185, i == 30 ? 370 : 140)) << i;
        EXPECT_EQ(qAlpha(face.pixel(92, face.height() / 2)), 255) << "key " << i;
    }
    // The display text is drawn as marked cells: the picture is not empty.
    const QImage& text = panel->dspPic();
    ASSERT_FALSE(text.isNull());
    int marked = 0;
    for (int x = 0; x < text.width(); ++x)
        marked += qAlpha(text.pixel(x, 60)) != 0 ? 1 : 0;
    EXPECT_GT(marked, 0);
    // The keyboard behind the keys is marked, not left a blank canvas; the
    // frame is drawn around a window that still shows the display colour.
    const QImage keyboard = panel->kbdNormal()->grab().toImage();
    const QRgb corner = keyboard.pixel(0, 0);
    bool blank = true;
    for (int y = 0; y < keyboard.height() && blank; y += 3)
        for (int x = 0; x < keyboard.width() && blank; x += 3)
            blank = keyboard.pixel(x, y) == corner;
    EXPECT_FALSE(blank);
    EXPECT_EQ(image.pixelColor(1200, 200), QColor(210, 230, 180));
    EXPECT_NE(image.pixelColor(1000, 20), QColor(210, 230, 180));
}
