#include "support/engine_fixture.h"

using SettingsDefaults = EngineTest;

TEST_F(SettingsDefaults, KeyTableHasOneEntryPerKey) {
    const auto& table = *Settings_Vars::keyAsciiEquiv;
    ASSERT_EQ(table.size(), 39u);
    std::vector<bool> seen(39, false);
    for (const auto& [code, index] : table) {
        ASSERT_GE(index, 0);
        ASSERT_LT(index, 39);
        EXPECT_FALSE(seen[static_cast<size_t>(index)]) << "key index " << index << " twice";
        seen[static_cast<size_t>(index)] = true;
    }
    // Case matters: R/S, SST, R-down on upper case; RCL, STO, delta-% on lower.
    const std::vector<std::pair<int64_t, int64_t>> pinned{{42, 17}, {82, 25},  {114, 36}, {83, 26}, {115, 35},
                                                          {68, 27}, {100, 21}, {9, 28},   {8, 29},  {13, 30}};
    for (const auto& [code, index] : pinned) {
        EXPECT_EQ(table.at(code), index) << "code " << code;
    }
    EXPECT_EQ(table.count(32), 0u);
    EXPECT_EQ(table.count(78), 0u);
}

TEST_F(SettingsDefaults, InitSettingsReplacesTheTableAndKeepsTrace) {
    auto old = Settings_Vars::keyAsciiEquiv;
    old->erase(48);
    Settings_Vars::bTrace = true;
    Global_Variables::bPrint = true;
    Global_Variables::bWinTape = true;
    Global_Variables::scrScale = 0.7;
    Settings_Vars::decSep = ",";
    Settings_Vars::thSep = ".";

    Settings_Vars::InitSettings();

    EXPECT_NE(Settings_Vars::keyAsciiEquiv, old);
    EXPECT_EQ(Settings_Vars::keyAsciiEquiv->size(), 39u);
    EXPECT_EQ(old->size(), 38u);
    EXPECT_TRUE(Settings_Vars::bTrace);
    EXPECT_TRUE(Global_Variables::bPrint);
    EXPECT_FALSE(Global_Variables::bWinTape);
    EXPECT_EQ(Global_Variables::scrScale, 0.7);
    EXPECT_EQ(Settings_Vars::decSep, ".");
    EXPECT_EQ(Settings_Vars::thSep, ",");
    EXPECT_EQ(Settings_Vars::iEffVol, 50);
    Global_Variables::scrScale = 0.3;
}
