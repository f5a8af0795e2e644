// The settings window over the real front panel: the key help tags and key
// faces it changes are the panel's own.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolTip>

#include "panel/calc_container.h"
#include "pictures/design_table.h"
#include "settings/key_equiv_container.h"
#include "settings/panel_settings_host.h"
#include "settings/settings_window.h"
#include "support/panel_fixture.h"

namespace {

class PanelSettingsHostTest : public PanelFixture {
  protected:
    std::unique_ptr<Gui::PanelSettingsHost> host;
    QPointer<Gui::SettingsWindow> window;
    int resets = 0;

    void SetUp() override {
        PanelFixture::SetUp();
        host = std::make_unique<Gui::PanelSettingsHost>(*panel, [this] { ++resets; });
        Gui::SetSettingsHost(host.get());
        window = Gui::GetSettingsWindow(nullptr);
    }
    void TearDown() override {
        delete window.data();
        Gui::SetSettingsHost(nullptr);
        host.reset();
        PanelFixture::TearDown();
    }
    QString Tag(int index) const { return panel->Key(index)->toolTip(); }
};

TEST_F(PanelSettingsHostTest, ATypedKeyRetagsThePanelsKeys) {
    Gui::KeyField* field = window->kbdEquiv()->efT(5);
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, 'w');
    EXPECT_EQ(Settings_Vars::keyAsciiEquiv->at('w'), 5);
    EXPECT_EQ(Tag(5), "w");
    EXPECT_EQ(Tag(28), "TAB");
    EXPECT_EQ(Tag(0), "0");
    // ENTER's "⮐": the return arrow where the tooltips' font lacks it, as
    // the editor's own field shows it.
    const bool drawable = QFontMetrics(QToolTip::font()).inFont(QChar(0x2B90));
    EXPECT_EQ(Tag(30), QString::fromUtf8(drawable ? "⮐" : "↵"));

    window->kbdEquiv()->ClrClear()->click();
    EXPECT_EQ(Tag(5), "");
    EXPECT_FALSE(Settings_Vars::keyAsciiEquiv->contains('w'));

    window->buDefault()->click();
    EXPECT_EQ(Tag(5), "5");
    EXPECT_EQ(resets, 1);
}

TEST_F(PanelSettingsHostTest, TheClxChoiceCutsTheDeleteDigitFaces) {
    const int clx = PanelDesign::KeyIndexOfCode(35);
    panel->UpdKeyImgs();
    const QImage clearFace = panel->Key(clx)->picNor;
    SettingsChoices::ApplyChoice(SettingsChoices::Popup::Clx, 0);
    EXPECT_TRUE(Settings_Vars::bDelDigit);
    EXPECT_NE(panel->Key(clx)->picNor, clearFace);
    // Defaults put the clear-display face back at once.
    window->buDefault()->click();
    EXPECT_EQ(panel->Key(clx)->picNor, clearFace);
}

} // namespace
