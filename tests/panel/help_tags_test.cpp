/*
 * Tests the tags that name each calculator key by its keyboard character. HelpTags::ForTable turns
 * a character-to-key-index table into an array of 39 optional tags. HelpTags::Shown swaps the
 * return mark for an arrow where the font cannot draw it. HelpTags::Spoken turns symbol and
 * abbreviation tags into words for speech.
 */
#include <gtest/gtest.h>

#include "engine/settings_vars.h"
#include "panel/help_tags.h"

namespace {

TEST(HelpTags, TheDefaultTableTagsEveryKeyWithItsCharacter) {
    // InitSettings fills the global table that is dereferenced on the next line, so it must run
    // first.
    Settings_Vars::InitSettings();
    const auto tags = HelpTags::ForTable(*Settings_Vars::keyAsciiEquiv);
    for (size_t i = 0; i < tags.size(); ++i) {
        EXPECT_TRUE(tags[i].has_value()) << i;
    }
    EXPECT_EQ(tags[0], "0");
    EXPECT_EQ(tags[9], "9");
    EXPECT_EQ(tags[10], "/");
    EXPECT_EQ(tags[28], "Tab"); // x⇄y
    EXPECT_EQ(tags[29], "←");   // CLX
    EXPECT_EQ(tags[30], "⮐"); // ENTER
    EXPECT_EQ(tags[35], "s");   // STO
    EXPECT_EQ(tags[36], "r");   // RCL
    EXPECT_EQ(tags[37], ".");
}

TEST(HelpTags, UnnamedCodesAndBadIndexesAreSkippedAndTheLastNameWins) {
    // Each way an entry can fail or collide: codes 3, 11 and 200 get no name, index 39 is one past
    // the 39 keys and -1 is below zero, while 'A' and 'a' both claim key 5; space and 127 are
    // named in words.
    const Settings_Vars::KeyEquivMap table{
        {'"', 0}, {'A', 5}, {'a', 5}, {3, 6}, {11, 7}, {200, 8}, {'x', 39}, {'y', -1}, {32, 9}, {127, 1},
    };
    const auto tags = HelpTags::ForTable(table);
    EXPECT_EQ(tags[0], "\"");
    EXPECT_EQ(tags[5], "a"); // 'a' (97) comes after 'A' (65)
    EXPECT_EQ(tags[6], std::nullopt);
    EXPECT_EQ(tags[7], std::nullopt);
    EXPECT_EQ(tags[8], std::nullopt);
    EXPECT_EQ(tags[9], "space");
    EXPECT_EQ(tags[1], "DEL");
    EXPECT_EQ(tags[2], std::nullopt);
    // With no entries, every one of the 39 slots stays nullopt rather than taking a default tag.
    EXPECT_TRUE(HelpTags::ForTable({}) == (std::array<std::optional<std::string>, 39>{}));
}

TEST(HelpTags, TheReturnArrowStandsInWhereTheFontLacksTheReturnMark) {
    const struct {
        const char* rule;
        const char* name;
        bool drawable;
        const char* shown;
    } cases[] = {
        {"the mark where the font has it", "⮐", true, "⮐"},
        {"the arrow where it has not", "⮐", false, "↵"},
        {"other names as they are", "←", false, "←"},
        {"a character", "s", false, "s"},
        {"a word", "Tab", false, "Tab"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HelpTags::Shown(c.name, c.drawable), c.shown) << c.rule;
    }
}

TEST(HelpTags, KeysNamedByASymbolAreSpokenInWords) {
    // Every way a key's character is written, as a help tag, as the return
    // arrow that stands in for it, or as the key editor labels it.
    const struct {
        const char* written;
        const char* spoken;
    } cases[] = {
        {"⮐", "Return"},   {"↵", "Return"},    {"←", "Backspace"}, {"Tab", "Tab"},    {"TAB", "Tab"},
        {"space", "Space"},  {"SPACE", "Space"}, {"ESC", "Escape"},  {"DEL", "Delete"}, {"LF", "Line feed"},
        {"FF", "Form feed"}, {"s", "s"},         {"/", "/"},         {"\"", "\""},      {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HelpTags::Spoken(c.written), c.spoken) << c.written;
    }
}

} // namespace
