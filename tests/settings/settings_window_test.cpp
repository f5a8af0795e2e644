// The settings window and its keyboard-equivalents editor, offscreen: what
// opening, choosing, Defaults, typing into key fields and closing do.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include "pictures/design_table.h"
#include "settings_window_fixture.h"
#include "support/rule_name.h"

namespace {

using Gui::SettingsWindow;
using SettingsChoices::Popup;
using namespace Settings_Vars;

const QString kReturn = QString::fromUtf8("\xE2\xAE\x90");

class SettingsWindowTest : public SettingsWindowFixture {
  protected:
    SettingsWindow* Open() {
        window = Gui::GetSettingsWindow(nullptr);
        return window;
    }
    QComboBox* Pop(Popup popup) const { return window->Popup(popup); }
    // The key's field, as a user clicks it.
    Gui::KeyField* Click(int index) const {
        QTest::mouseClick(Field(index), Qt::LeftButton);
        return Field(index);
    }
};

TEST_F(SettingsWindowTest, OpeningShowsTheSettingsAndChangesNothing) {
    bSpeak = true;
    iClickVol = 95;
    iDspBrth = 0;
    decSep = ",";
    thSep = ".";
    fixMode = "SCI";
    nDigits = 13;
    bDelDigit = true;
    bFast = true;
    keyAsciiEquiv = std::make_shared<KeyEquivMap>(KeyEquivMap{{'a', 5}, {200, 7}, {'b', 39}});
    const KeyEquivMap keys = *keyAsciiEquiv;

    Open();

    const std::pair<Popup, const char*> shown[] = {
        {Popup::Spoken, "ON"},
        {Popup::ClkVol, "9"},
        {Popup::DspBrght, ""},
        {Popup::DecSep, "Comma"},
        {Popup::NumFormat, "SCI"},
        {Popup::Ndigits, "13"},
        {Popup::Clx, "Delete Digit"},
        {Popup::ExecPrgm, "Fast"},
        {Popup::EffVol, "5"},
        {Popup::InsPrgm, "Replace"},
        {Popup::OnKey, "Calculator OFF"},
    };
    for (const auto& [popup, text] : shown) {
        EXPECT_EQ(Pop(popup)->currentText().toStdString(), text) << SettingsChoices::Items(popup).name;
    }
    for (const auto& items : SettingsChoices::kPopups) {
        EXPECT_TRUE(Pop(items.popup)->isEnabled()) << items.name;
    }
    // Nothing written, played, spoken or refreshed.
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(iClickVol, 95);
    EXPECT_EQ(iDspBrth, 0);
    EXPECT_EQ(*keyAsciiEquiv, keys);
    // The editor shows what it can: "a" on key 5, nothing for code 200.
    EXPECT_EQ(Field(5)->text(), "a");
    EXPECT_EQ(Field(7)->text(), "");
    for (const auto& tag : log.tags) {
        EXPECT_EQ(tag, "(untouched)");
    }
}

// ---- What every control shows and where ----

// Places in window coordinates, whatever box holds the control.
QRect PlaceInWindow(const QWidget* control) {
    return QRect(control->mapTo(control->window(), QPoint(0, 0)), control->size());
}

QString TextOf(const QWidget* control) {
    if (const auto* box = qobject_cast<const QGroupBox*>(control)) {
        return box->title();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        // As it reads: the mark of a mnemonic is not shown.
        return QString(button->text()).remove(QLatin1Char('&'));
    }
    const auto* label = qobject_cast<const QLabel*>(control);
    return label != nullptr ? label->text() : QString();
}

// A group, a button or the key editor, by name.
struct ControlCase {
    const char* rule;
    const char* name;
    const char* text;    // nullptr: nothing to read
    QRect place;         // in window coordinates
    const char* helpTag; // nullptr: not checked
};

void PrintTo(const ControlCase& c, std::ostream* os) {
    *os << c.rule;
}

class SettingsWindowControl : public SettingsWindowTest, public testing::WithParamInterface<ControlCase> {};

TEST_P(SettingsWindowControl, CarriesItsTextPlaceAndHelpTag) {
    const ControlCase& c = GetParam();
    Open();
    const auto* control = window->findChild<QWidget*>(c.name);
    ASSERT_NE(control, nullptr);
    if (c.text != nullptr) {
        EXPECT_EQ(TextOf(control), c.text);
    }
    EXPECT_EQ(PlaceInWindow(control), c.place);
    if (c.helpTag != nullptr) {
        EXPECT_EQ(control->toolTip(), c.helpTag);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsWindowControl,
    testing::Values(
        ControlCase{"group Numbers", "gNumbers", "Numbers", QRect(20, 5, 290, 155), nullptr},
        ControlCase{"group Sounds", "gSounds", "Sounds", QRect(330, 5, 290, 155), nullptr},
        ControlCase{"group Interface", "gInterface", "Interface", QRect(20, 165, 600, 55), nullptr},
        ControlCase{"group Behavior", "gBehavior", "Behavior", QRect(20, 225, 600, 80), nullptr},
        ControlCase{"group Keyboard Shortcuts", "gKeyboard", "Keyboard Shortcuts", QRect(10, 310, 620, 330),
                    nullptr},
        ControlCase{"Close button", "buOk", "Close", QRect(470, 650, 80, 20), "Close the settings window"},
        ControlCase{"Defaults button", "buDefault", "Defaults", QRect(90, 650, 80, 20),
                    "Set default factory settings"},
        ControlCase{"key editor", "kbdEquiv", nullptr, QRect(20, 340, 600, 280), nullptr},
        // At 250, 250 in the key editor.
        ControlCase{"Clear Key button", "ClrClear", "Clear Key", QRect(270, 590, 100, 20),
                    "Clears the selected key equivalence"}),
    NamedByRule{});

// One row of a group: a label and its pop-up.
struct RowCase {
    const char* rule;
    const char* group;
    const char* label;
    const char* caption;
    QRect labelPlace; // in window coordinates, as the pop-up's
    const char* labelHelpTag;
    const char* popup;
    QRect popupPlace;
    const char* items; // joined by "|"
    const char* helpTag;
};

void PrintTo(const RowCase& c, std::ostream* os) {
    *os << c.rule;
}

class SettingsWindowRow : public SettingsWindowTest, public testing::WithParamInterface<RowCase> {};

TEST_P(SettingsWindowRow, LabelAndPopUpCarryTheirTextPlaceAndHelpTag) {
    const RowCase& r = GetParam();
    Open();
    const auto* label = window->findChild<QLabel*>(r.label);
    const auto* popup = window->findChild<QComboBox*>(r.popup);
    ASSERT_TRUE(label != nullptr && popup != nullptr);
    EXPECT_EQ(label->text(), r.caption);
    EXPECT_EQ(PlaceInWindow(label), r.labelPlace);
    EXPECT_EQ(label->parentWidget()->objectName(), r.group);
    EXPECT_EQ(label->toolTip(), r.labelHelpTag);
    EXPECT_EQ(popup->parentWidget()->objectName(), r.group);
    EXPECT_EQ(PlaceInWindow(popup), r.popupPlace);
    QStringList items;
    for (int i = 0; i < popup->count(); ++i) {
        items << popup->itemText(i);
    }
    EXPECT_EQ(items.join('|'), r.items);
    EXPECT_EQ(popup->toolTip(), r.helpTag);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsWindowRow,
    testing::Values(
        RowCase{"Number Format", "gNumbers", "lblNumFormat", "Number Format", QRect(30, 30, 150, 20), "",
                "ppNumFormat", QRect(190, 30, 80, 20), "FIX|SCI|ENG|ALL", "Select the display number format"},
        RowCase{"Number of Decimals", "gNumbers", "lblNdecs", "Number of Decimals", QRect(30, 55, 150, 20),
                "", "ppNdecs", QRect(190, 55, 80, 20), "0|1|2|3|4|5|6|7|8|9",
                "Select the number of decimals to show"},
        RowCase{"Decimal Separator", "gNumbers", "lblDecSep", "Decimal Separator", QRect(30, 80, 150, 20), "",
                "ppDecSep", QRect(190, 80, 80, 20), "Dot|Comma",
                "Select comma or period for decimal separation"},
        RowCase{"Number of Digits", "gNumbers", "lblNdigits", "Number of Digits", QRect(30, 105, 150, 20), "",
                "ppNdigits", QRect(190, 105, 80, 20), "10|11|12|13|14|15|16",
                "Select the number of digits to show in the display"},
        RowCase{"Dates Format", "gNumbers", "lblDates", "Dates Format", QRect(30, 130, 110, 20), "",
                "ppDates", QRect(190, 130, 80, 20), "M.DY|D.MY|Y.MD", "Select the date format"},
        RowCase{"Click Sound, label with a help tag", "gSounds", "lblClkSound", "Click Sound",
                QRect(340, 30, 150, 20), "Key click feedback sound ON or OFF", "ppClkSound",
                QRect(500, 30, 80, 20), "ON|OFF", "Enable Key click feedback sound"},
        RowCase{"Click Volume", "gSounds", "lblClkVol", "Click Volume", QRect(340, 55, 150, 20), "",
                "ppClkVol", QRect(500, 55, 80, 20), "0|1|2|3|4|5|6|7|8|9|10", "Set the Key click volume"},
        RowCase{"Sound Effects", "gSounds", "lblEffSound", "Sound Effects", QRect(340, 80, 150, 20), "",
                "ppEffSound", QRect(500, 80, 80, 20), "ON|OFF", "Enable other feedback sound"},
        RowCase{"Effects Volume", "gSounds", "lblEffVol", "Effects Volume", QRect(340, 105, 150, 20), "",
                "ppEffVol", QRect(500, 105, 80, 20), "0|1|2|3|4|5|6|7|8|9|10",
                "Set other sound effects volume"},
        RowCase{"Spoken Feedback", "gSounds", "lblSpoken", "Spoken Feedback", QRect(340, 130, 150, 20), "",
                "ppSpoken", QRect(500, 130, 80, 20), "ON|OFF", "Enable key function spoken feedback"},
        RowCase{"Display Brightness", "gInterface", "lblDspBrght", "Display Brightness",
                QRect(30, 190, 150, 20), "", "ppDspBrght", QRect(190, 190, 80, 20), "1|2|3|4|5|6|7|8|9",
                "Set the display brightness"},
        RowCase{"Highlight f and g", "gInterface", "lblHighLight", "Highlight 'f' and 'g'",
                QRect(340, 190, 150, 20), "", "ppHighLight", QRect(500, 190, 80, 20), "ON|OFF",
                "Enable \"f\" and \"g\" functions highlight"},
        RowCase{"Insert Program Line", "gBehavior", "lblInsPrgm", "Insert Program Line",
                QRect(30, 250, 130, 20), "", "ppInsPrgm", QRect(160, 250, 110, 20), "Insert|Replace",
                "Behavior for entering new key codes In PRGM mode."},
        RowCase{"CLX Key Function", "gBehavior", "lblClx", "CLX Key Function ", QRect(310, 250, 130, 20), "",
                "ppClx", QRect(440, 250, 140, 20), "Delete Digit|Clear Display", "Select CLX key behavior"},
        RowCase{"Program Execution", "gBehavior", "lblPrgmExec", "Program Execution", QRect(30, 275, 130, 20),
                "", "ppExecPrgm", QRect(160, 275, 110, 20), "Normal|Fast", "Select Program execution speed."},
        RowCase{"ON Key Function", "gBehavior", "lblOPT", "ON Key Function ", QRect(310, 275, 130, 20), "",
                "ppOnKey", QRect(440, 275, 140, 20), "Calculator OFF|Quit Application",
                "Select ON key behavior"}),
    NamedByRule{});

TEST_F(SettingsWindowTest, TheWindowHasItsTitleAndOneFixedSize) {
    Open();
    EXPECT_EQ(window->windowTitle(), "Calculator Settings");
    EXPECT_EQ(window->size(), QSize(640, 690));
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
}

// On a right-to-left desktop the window reads as it does elsewhere, none of
// it mirrored: its controls stand where they are designed and its key
// editor is a picture of the calculator's keyboard, so mirroring the group
// titles and pop-ups alone would leave it half mirrored. Every control
// draws as it does left to right, and each group's title starts at the
// group's left (a title laid out right to left within its own box may
// stand up to 2 pixels further right).
TEST_F(SettingsWindowTest, ARightToLeftDesktopMirrorsNoneOfIt) {
    struct Drawn {
        std::vector<QImage> controls;
        std::vector<int> titleStarts;
    };
    const auto draw = [this] {
        Open();
        Drawn drawn;
        for (QWidget* control : window->findChildren<QWidget*>()) {
            if (qobject_cast<QComboBox*>(control) != nullptr || qobject_cast<QLabel*>(control) != nullptr ||
                qobject_cast<QPushButton*>(control) != nullptr || control == window->kbdEquiv()) {
                drawn.controls.push_back(control->grab().toImage());
            }
        }
        for (QGroupBox* group : window->findChildren<QGroupBox*>()) {
            const QImage band = group->grab(QRect(0, 0, group->width(), 20)).toImage();
            int start = -1;
            for (int x = 0; x < band.width() && start < 0; ++x) {
                for (int y = 0; y < band.height(); ++y) {
                    if (qGray(band.pixel(x, y)) < 100) {
                        start = x;
                        break;
                    }
                }
            }
            drawn.titleStarts.push_back(start);
        }
        delete window.data();
        return drawn;
    };
    const Drawn leftToRight = draw();
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    const Drawn rightToLeft = draw();
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    ASSERT_EQ(rightToLeft.controls.size(), leftToRight.controls.size());
    ASSERT_GT(leftToRight.controls.size(), 30U);
    for (size_t i = 0; i < leftToRight.controls.size(); ++i) {
        EXPECT_EQ(rightToLeft.controls[i], leftToRight.controls[i]) << "control " << i;
    }
    ASSERT_EQ(leftToRight.titleStarts.size(), 5U);
    for (size_t i = 0; i < leftToRight.titleStarts.size(); ++i) {
        EXPECT_GE(leftToRight.titleStarts[i], 0) << "group " << i;
        EXPECT_LE(std::abs(rightToLeft.titleStarts[i] - leftToRight.titleStarts[i]), 2) << "group " << i;
    }
}

TEST_F(SettingsWindowTest, FieldsLieOverTheirKeysAtAQuarterOfTheDesignSize) {
    Open();
    // Key indexes by row and column of the keyboard; ENTER (30) is level
    // with row 4.
    const int grid[4][10] = {{11, 12, 13, 14, 15, 16, 7, 8, 9, 10},
                             {18, 19, 20, 21, 22, 23, 4, 5, 6, 17},
                             {25, 26, 27, 28, 29, -1, 1, 2, 3, 24},
                             {32, 33, 34, 35, 36, 30, 0, 37, 38, 31}};
    const int lefts[10] = {12, 71, 130, 188, 247, 306, 365, 423, 482, 541};
    // Each field covers its key's front face: from 13 pixels above the
    // key's bottom edge (52.5, 110, 167.5 and 225 at a quarter), the
    // fraction dropped, down to that edge, and over the pixel it falls in
    // (the j of CFj, at the bottom of the first row's faces, reaches it).
    const int tops[4] = {39, 97, 154, 212};
    const int heights[4] = {14, 13, 14, 13};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 10; ++column) {
            const int index = grid[row][column];
            if (index < 0) {
                continue;
            }
            SCOPED_TRACE(index);
            const QRect place(Field(index)->mapTo(window->kbdEquiv(), QPoint(0, 0)), Field(index)->size());
            EXPECT_EQ(place, QRect(lefts[column], tops[row], 46, heights[row]));
            EXPECT_NE(Field(index)->text(), "Del");
        }
    }
    EXPECT_EQ(Field(28)->text(), "TAB");
    EXPECT_EQ(Field(29)->text(), QString::fromUtf8("\xE2\x86\x90"));
    EXPECT_EQ(Field(30)->text(), kReturn);
    EXPECT_FALSE(window->kbdEquiv()->keySelect()->isVisibleTo(window));
}

TEST_F(SettingsWindowTest, NoFieldHidesTheLegendsBelowItsKey) {
    // Keys of the second row end 440 design units into the keyboard, 110
    // pixels at a quarter; the third row's legends and the "CLEAR" bracket
    // over SST, R-down, x<>y and CLX (columns 2 to 5, 71 to 294 pixels
    // across) stand in the band below, down to the third row's keys at 132.
    Open();
    const QRect band(71, 110, 294 - 71, 132 - 110);
    const QImage bare =
        window->kbdEquiv()->keyboard()->grab(band).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = window->kbdEquiv()->grab(band).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), bare.size());
    int hidden = 0;
    for (int y = 0; y < bare.height(); ++y) {
        for (int x = 0; x < bare.width(); ++x) {
            hidden += shown.pixel(x, y) != bare.pixel(x, y) ? 1 : 0;
        }
    }
    EXPECT_EQ(hidden, 0);
    for (int index = 0; index < 39; ++index) {
        const QRect place(Field(index)->mapTo(window->kbdEquiv(), QPoint(0, 0)), Field(index)->size());
        EXPECT_FALSE(place.intersects(band)) << index;
    }
}

TEST_F(SettingsWindowTest, NoFieldHidesTheCaptionOnItsKey) {
    // A key's caption stands on its top face, whose lowest ink (the tail of
    // the g on the blue key) lies 84 design units below the key's top: the
    // key from its top to 88 units down (22 pixels at a quarter) shows as
    // the bare keyboard draws it.
    Open();
    const QImage bare =
        window->kbdEquiv()->keyboard()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage shown = window->kbdEquiv()
                             ->grab(window->kbdEquiv()->keyboard()->geometry())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), bare.size());
    for (int index = 0; index < 39; ++index) {
        const PanelDesign::Rect& key = PanelDesign::kKeys[static_cast<size_t>(index)].rect;
        const int top = (key.top - 440) / 4;
        const QRect face(key.left / 4, top, key.width / 4, 22);
        int hidden = 0;
        for (int y = face.top(); y <= face.bottom(); ++y) {
            for (int x = face.left(); x <= face.right(); ++x) {
                hidden += shown.pixel(x, y) != bare.pixel(x, y) ? 1 : 0;
            }
        }
        EXPECT_EQ(hidden, 0) << index;
    }
}

TEST_F(SettingsWindowTest, OnlyAUsersChoiceIsApplied) {
    Open();
    Pop(Popup::NumFormat)->setCurrentIndex(2); // code, not a user
    EXPECT_EQ(fixMode, "FIX");
    EXPECT_TRUE(log.events.empty());

    bSpeak = true;
    Pop(Popup::NumFormat)->setCurrentIndex(0);
    QTest::keyClick(Pop(Popup::NumFormat), Qt::Key_Down);
    EXPECT_EQ(fixMode, "SCI");
    ASSERT_FALSE(log.events.empty());
    EXPECT_EQ(log.events.front(), "say:Display format set to SCI");
}

TEST_F(SettingsWindowTest, DefaultsRestoreEverySettingAndKeyEquivalent) {
    Open();
    bClickSnd = false, bDelDigit = true, bFast = true, bHilight = false, bOnKeyQuit = true, bPrgIns = true;
    bEffSnd = false, bSpeak = true, bDecPer = true;
    decSep = ",", thSep = ".", fDate = "D.MY", fixMode = "ENG";
    iClickVol = 0, iDspBrth = 3, iEffVol = 20, nDecs = 7, nDigits = 16;
    Global_Variables::bWinTape = Global_Variables::bWinMem = true;
    QTest::keyClick(Click(5), 'a');
    Click(35);
    window->kbdEquiv()->ClrClear()->click();
    ASSERT_EQ(KeyOf('a'), 5);
    log.events.clear();

    // The space bar presses the focused button, as a click does.
    window->show();
    window->buDefault()->setFocus();
    QTest::keyClick(window->buDefault(), Qt::Key_Space);
    ASSERT_FALSE(window.isNull());

    const char* expected[] = {
        "ON", "10", "ON",      "5",      "OFF",           "FIX",           "2", "Dot", "10", "M.DY",
        "9",  "ON", "Replace", "Normal", "Clear Display", "Calculator OFF"};
    for (int order = 0; order < SettingsChoices::kPopupCount; ++order) {
        const auto& items = SettingsChoices::kPopups[static_cast<size_t>(order)];
        EXPECT_EQ(Pop(items.popup)->currentText().toStdString(), expected[order]) << items.name;
        EXPECT_TRUE(Pop(items.popup)->isEnabled());
    }
    Settings_Vars::KeyEquivMap restored = *keyAsciiEquiv;
    InitSettings();
    EXPECT_EQ(restored, *keyAsciiEquiv);
    EXPECT_EQ(Field(5)->text(), "5");
    EXPECT_EQ(Field(35)->text(), "s");
    EXPECT_EQ(log.tags[5], "5");
    EXPECT_EQ(log.tags[35], "s");
    EXPECT_EQ(log.events, (std::vector<std::string>{"frame", "faces", "display", "reset"}));
}

TEST_F(SettingsWindowTest, ATypedKeyBecomesTheKeysCharacterAtOnce) {
    Open();
    Click(12);
    QTest::keyClick(Field(12), 'a');
    ASSERT_EQ(KeyOf('a'), 12);

    // "a" moves from key 12 to key 5; key 5's "5" leaves the table.
    Gui::KeyField* five = Click(5);
    EXPECT_EQ(window->kbdEquiv()->keyIdx(), 5);
    EXPECT_EQ(window->kbdEquiv()->keySelect()->geometry(), five->geometry().adjusted(-2, -2, 2, 2));
    QTest::keyClick(five, 'a');
    EXPECT_EQ(KeyOf('a'), 5);
    EXPECT_EQ(KeyOf('5'), -1);
    EXPECT_EQ(five->text(), "a");
    EXPECT_EQ(Field(12)->text(), "");
    EXPECT_EQ(log.tags[5], "a");
    EXPECT_EQ(log.tags[12], "");
    EXPECT_EQ(log.tags[28], "TAB"); // every key's tag is written

    // Return is a character in the field chosen, not a close; it leaves
    // ENTER.
    QTest::keyClick(five, Qt::Key_Return);
    ASSERT_FALSE(window.isNull());
    EXPECT_EQ(five->text(), kReturn);
    EXPECT_EQ(KeyOf(13), 5);
    EXPECT_EQ(KeyOf('a'), -1);
    EXPECT_EQ(log.tags[30], "");

    // Keys that type nothing assign nothing.
    const KeyEquivMap before = *keyAsciiEquiv;
    for (const Qt::Key key : {Qt::Key_Shift, Qt::Key_Left, Qt::Key_Down, Qt::Key_F1, Qt::Key_Control}) {
        QTest::keyClick(five, key);
    }
    EXPECT_EQ(*keyAsciiEquiv, before);
    EXPECT_EQ(five->text(), kReturn);
}

TEST_F(SettingsWindowTest, PastedTextNeverStandsInAField) {
    // The middle button pastes the X selection into a text field; the field
    // must go on showing the character its key carries.
    Open();
    QApplication::clipboard()->setText(QStringLiteral("xyz"));
    const KeyEquivMap before = *keyAsciiEquiv;
    Gui::KeyField* field = Click(5);
    field->paste();
    EXPECT_EQ(field->text(), "5");
    EXPECT_EQ(*keyAsciiEquiv, before);
}

TEST_F(SettingsWindowTest, RefusedKeysChangeNothing) {
    Open();
    Gui::KeyField* field = Click(17);
    const KeyEquivMap before = *keyAsciiEquiv;

    QTest::keyClick(field, Qt::Key_Space);
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_Eacute, QString::fromUtf8("\xC3\xA9"), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Click, field, Qt::Key_Z, QString(QChar(26)), Qt::ControlModifier);
    EXPECT_EQ(*keyAsciiEquiv, before);
    EXPECT_EQ(field->text(), "*");
    EXPECT_EQ(log.messages, (std::vector<std::string>{"Key not allowed ", "Key not allowed "}));
    // The space bar's refusal is the calculator's error, reported after the
    // key handler has returned.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !log.events.empty(); }));
    EXPECT_EQ(log.events,
              (std::vector<std::string>{
                  "alert:The Space Key is not allowed.\nIt is used for spoken feedback, if it is enabled."}));
    EXPECT_FALSE(Global_Variables::bError);
}

TEST_F(SettingsWindowTest, ClearKeyTakesTheSelectedKeysCharacterAway) {
    Open();
    window->kbdEquiv()->ClrClear()->click(); // no key selected yet
    EXPECT_EQ(keyAsciiEquiv->size(), 39u);

    keyAsciiEquiv = std::make_shared<KeyEquivMap>(*keyAsciiEquiv);
    (*keyAsciiEquiv)[200] = 7; // a character the editor cannot show stays
    Click(35);
    window->kbdEquiv()->ClrClear()->click();
    EXPECT_EQ(Field(35)->text(), "");
    EXPECT_EQ(log.tags[35], "");
    EXPECT_EQ(KeyOf('s'), -1);
    EXPECT_EQ(KeyOf(200), 7);
    EXPECT_EQ(keyAsciiEquiv->size(), 39u);
    window->kbdEquiv()->ClrClear()->click(); // twice: nothing more
    EXPECT_EQ(keyAsciiEquiv->size(), 39u);
    EXPECT_EQ(log.tags[34], "(untouched)"); // no other key is touched
}

TEST_F(SettingsWindowTest, EscapeAndReturnCloseTheWindowAndOnlyOneIsOpen) {
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return}) {
        SCOPED_TRACE(key);
        Open();
        EXPECT_EQ(Gui::GetSettingsWindow(nullptr), window.data());
        window->show();
        fixMode = "ENG";
        // A pop-up passes both keys on; Defaults' button too.
        QTest::keyClick(key == Qt::Key_Escape ? static_cast<QWidget*>(window->buDefault())
                                              : static_cast<QWidget*>(Pop(Popup::Spoken)),
                        key);
        EXPECT_TRUE(QTest::qWaitFor([this] { return window.isNull(); }));
        EXPECT_EQ(fixMode, "ENG");
    }
    // A new window after a close, filled afresh.
    fixMode = "ALL";
    Open();
    EXPECT_EQ(Pop(Popup::NumFormat)->currentText(), "ALL");
}

TEST_F(SettingsWindowTest, TabAndShiftTabWalkTheTabOrderThroughFieldsNotClicked) {
    Gui::ShowSettingsWindow(nullptr);
    window = Gui::GetSettingsWindow(nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    EXPECT_TRUE(QTest::qWaitFor([this] { return Pop(Popup::NumFormat)->hasFocus(); }));

    // The window's reading order: each group whole, its rows left to right
    // (Interface under Numbers and Sounds, Behavior under it); the key
    // fields row by row as they stand over the keyboard (ENTER's in the
    // bottom row), "Clear Key" under them; the bottom row's Defaults, then
    // Close.
    QStringList order = {"ppNumFormat", "ppNdecs",    "ppDecSep",   "ppNdigits", "ppDates",    "ppClkSound",
                         "ppClkVol",    "ppEffSound", "ppEffVol",   "ppSpoken",  "ppDspBrght", "ppHighLight",
                         "ppInsPrgm",   "ppClx",      "ppExecPrgm", "ppOnKey"};
    const int rows[4][10] = {{11, 12, 13, 14, 15, 16, 7, 8, 9, 10},
                             {18, 19, 20, 21, 22, 23, 4, 5, 6, 17},
                             {25, 26, 27, 28, 29, 1, 2, 3, 24, -1},
                             {32, 33, 34, 35, 36, 30, 0, 37, 38, 31}};
    for (const auto& row : rows) {
        for (const int index : row) {
            if (index >= 0) {
                order << QStringLiteral("efT(%1)").arg(index);
            }
        }
    }
    order << "ClrClear"
          << "buDefault"
          << "buOk";
    ASSERT_EQ(order.size(), 16 + 39 + 1 + 2);

    const KeyEquivMap before = *keyAsciiEquiv;
    QStringList forward{QApplication::focusWidget()->objectName()};
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(forward, order);

    QStringList backward{QApplication::focusWidget()->objectName()};
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        backward.prepend(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(backward, order);

    // No field took a Tab as its key's character, not even with Ctrl held.
    QTest::keyClick(Field(5), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(*keyAsciiEquiv, before);
    EXPECT_EQ(Field(28)->text(), "TAB");
    EXPECT_EQ(Field(30)->text(), kReturn);
    EXPECT_EQ(log.messages, std::vector<std::string>{});
}

TEST_F(SettingsWindowTest, TabIsTypedIntoTheClickedFieldOnly) {
    Gui::ShowSettingsWindow(nullptr);
    window = Gui::GetSettingsWindow(nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    // Clicked, field 12 takes Tab from x<>y (28), like any other character,
    // and keeps the focus.
    Click(12);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Field(12)->hasFocus(); }));
    QTest::keyClick(Field(12), Qt::Key_Tab);
    EXPECT_EQ(KeyOf(9), 12);
    EXPECT_EQ(Field(12)->text(), "TAB");
    EXPECT_EQ(Field(28)->text(), "");
    EXPECT_EQ(log.tags[12], "TAB");
    EXPECT_EQ(log.tags[28], "");
    EXPECT_TRUE(Field(12)->hasFocus());
    const KeyEquivMap withTab = *keyAsciiEquiv;

    // Shift+Tab leaves it for the field before it in the tab order; Tab
    // there, in a field the user did not click, moves the focus on, and so
    // it does in field 12, now reached with the keyboard, not clicked.
    QTest::keyClick(Field(12), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(Field(11)->hasFocus());
    QTest::keyClick(Field(11), Qt::Key_Tab);
    EXPECT_TRUE(Field(12)->hasFocus());
    QTest::keyClick(Field(12), Qt::Key_Tab);
    EXPECT_TRUE(Field(13)->hasFocus());
    EXPECT_EQ(*keyAsciiEquiv, withTab);
    EXPECT_EQ(window->kbdEquiv()->keyIdx(), 12); // the focus passing chooses nothing

    // Clicked again, x<>y gets its Tab back.
    Click(28);
    QTest::keyClick(Field(28), Qt::Key_Tab);
    EXPECT_EQ(KeyOf(9), 28);
    EXPECT_EQ(Field(28)->text(), "TAB");
    EXPECT_EQ(Field(12)->text(), "");
    EXPECT_EQ(log.messages, std::vector<std::string>{});
}

TEST_F(SettingsWindowTest, TheWindowDrawsTheKeyboardPicture) {
    Open();
    Click(30);
    const QImage picture = window->grab().toImage();
    ASSERT_EQ(picture.size(), QSize(640, 690) * picture.devicePixelRatio());
    QDir().mkpath(QCoreApplication::applicationDirPath() + "/renders");
    picture.save(QCoreApplication::applicationDirPath() + "/renders/settings_window.png");
    // Between the fields of the top row the canvas shows the keyboard, not
    // the panel's plain grey.
    const QImage canvas = window->kbdEquiv()->keyboard()->grab().toImage();
    int differing = 0;
    for (int x = 0; x < canvas.width(); x += 3) {
        differing += canvas.pixelColor(x, 20) != QColor(70, 70, 70) ? 1 : 0;
    }
    EXPECT_GT(differing, canvas.width() / 6);
    // ENTER's field lies inside the canvas, and the marker frames it as it
    // frames any other.
    EXPECT_EQ(canvas.pixelColor(Field(30)->x() - 1, Field(30)->y() + 10), QColor(255, 0, 0));
    EXPECT_EQ(canvas.pixelColor(Field(30)->x() + 46, Field(30)->y() + 10), QColor(255, 0, 0));
}

} // namespace
