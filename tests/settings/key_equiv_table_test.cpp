// The keyboard-equivalents editor's table: labels, folding of typed codes,
// and the edits a user makes, without any widget.
#include <gtest/gtest.h>

#include "engine/settings_vars.h"
#include "settings/key_equiv_table.h"

namespace {

using KeyEquiv::Edit;
using KeyEquiv::Label;
using KeyEquiv::Table;

const std::string kReturn = "\xE2\xAE\x90";    // U+2B90
const std::string kBackspace = "\xE2\x86\x90"; // U+2190

Settings_Vars::KeyEquivMap Defaults() {
    Settings_Vars::InitSettings();
    return *Settings_Vars::keyAsciiEquiv;
}

TEST(KeyEquivLabel, NamesEveryAllowedCodeAndNoOther) {
    struct Case {
        int64_t code;
        const char* label; // nullptr: no label, never assigned
    };
    const Case cases[] = {
        {1, kReturn.c_str()},
        {2, kReturn.c_str()},
        {3, kReturn.c_str()},
        {11, kReturn.c_str()},
        {13, kReturn.c_str()},
        {8, kBackspace.c_str()},
        {9, "TAB"},
        {10, "LF"},
        {12, "FF"},
        {27, "ESC"},
        {32, "SPACE"},
        {127, "DEL"},
        {33, "!"},
        {34, "\""},
        {39, "'"},
        {92, "\\"},
        {65, "A"},
        {97, "a"},
        {126, "~"},
        {0, nullptr},
        {4, nullptr},
        {7, nullptr},
        {14, nullptr},
        {26, nullptr},
        {28, nullptr},
        {31, nullptr},
        {128, nullptr},
        {233, nullptr},
        {-1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        if (c.label == nullptr) {
            EXPECT_FALSE(Label(c.code).has_value());
        } else {
            EXPECT_EQ(Label(c.code), c.label);
        }
    }
    int labelled = 0;
    for (int64_t code = 0; code < 300; ++code) {
        labelled += Label(code).has_value() ? 1 : 0;
    }
    EXPECT_EQ(labelled, 94 + 12); // printable ASCII and the twelve named codes
}

TEST(KeyEquivTable, LoadShowsDefaultsAndSkipsWhatItCannotShow) {
    Table table;
    table.Load(Defaults());
    for (int index = 0; index <= 9; ++index) {
        EXPECT_EQ(table.LabelOf(index), std::to_string(index));
    }
    EXPECT_EQ(table.LabelOf(28), "TAB");
    EXPECT_EQ(table.LabelOf(29), kBackspace);
    EXPECT_EQ(table.LabelOf(30), kReturn);
    EXPECT_EQ(table.ToMap(), Defaults()); // every default survives the round trip

    // A code without a label and an index no key has are shown nowhere and
    // are gone from the table the keys make.
    table.Load({{200, 5}, {65, 39}, {66, -1}, {97, 4}});
    EXPECT_EQ(table.Code(5), KeyEquiv::kNone);
    EXPECT_EQ(table.LabelOf(4), "a");
    EXPECT_EQ(table.ToMap(), (Settings_Vars::KeyEquivMap{{97, 4}}));

    // Two codes on one key: one of them stays.
    table.Load({{3, 30}, {13, 30}});
    EXPECT_EQ(table.LabelOf(30), kReturn);
    EXPECT_EQ(table.ToMap().size(), 1u);

    table.Load({});
    for (int index = 0; index < KeyEquiv::kKeyCount; ++index) {
        EXPECT_EQ(table.Code(index), KeyEquiv::kNone);
    }
}

TEST(KeyEquivTable, AssignTakesTheCodeFromAnyOtherKey) {
    Table table;
    table.Load(Defaults());
    // "a" on key 12 first, as a user's earlier edit left it.
    ASSERT_EQ(table.Assign(12, 'a'), Edit::Assigned);
    ASSERT_EQ(table.Assign(5, 'a'), Edit::Assigned);
    EXPECT_EQ(table.Code(5), 'a');
    EXPECT_EQ(table.Code(12), KeyEquiv::kNone);
    const auto map = table.ToMap();
    EXPECT_EQ(map.at('a'), 5);
    EXPECT_FALSE(map.contains('5')); // key 5's old character left the table
    EXPECT_FALSE(map.contains('i')); // and so did key 12's

    // Upper and lower case are different characters.
    ASSERT_EQ(table.Assign(6, 'A'), Edit::Assigned);
    EXPECT_EQ(table.Code(5), 'a');
    EXPECT_EQ(table.Code(6), 'A');

    // The same character again on the same key changes nothing.
    const auto before = table.ToMap();
    ASSERT_EQ(table.Assign(6, 'A'), Edit::Assigned);
    EXPECT_EQ(table.ToMap(), before);
}

TEST(KeyEquivTable, TypedCodesAreFoldedOrRefused) {
    struct Case {
        int64_t typed;
        Edit edit;
        int64_t stored; // kNone: the key keeps what it had
    };
    const Case cases[] = {
        {0, Edit::Assigned, 13},
        {5, Edit::Assigned, 13},
        {7, Edit::Assigned, 13},
        {10, Edit::Assigned, 13},
        {11, Edit::Assigned, 13},
        {12, Edit::Assigned, 13},
        {13, Edit::Assigned, 13},
        {8, Edit::Assigned, 8},
        {9, Edit::Assigned, 9},
        {27, Edit::Assigned, 27},
        {127, Edit::Assigned, 127},
        {32, Edit::SpaceRefused, KeyEquiv::kNone},
        {14, Edit::NotAllowed, KeyEquiv::kNone},
        {26, Edit::NotAllowed, KeyEquiv::kNone},
        {28, Edit::NotAllowed, KeyEquiv::kNone},
        {31, Edit::NotAllowed, KeyEquiv::kNone},
        {233, Edit::NotAllowed, KeyEquiv::kNone},
        {0x2B90, Edit::NotAllowed, KeyEquiv::kNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Table table;
        table.Load(Defaults());
        EXPECT_EQ(table.Assign(17, c.typed), c.edit);
        if (c.stored == KeyEquiv::kNone) {
            EXPECT_EQ(table.ToMap(), Defaults());
        } else {
            EXPECT_EQ(table.Code(17), c.stored);
        }
    }
}

TEST(KeyEquivTable, EscapeIsNeverTakenAndReturnOnlyByTheFieldChosen) {
    // Escape and Return are how a keyboard user leaves the window; every
    // code that acts as Return (the folded ones) follows Return's rule.
    struct Case {
        int64_t typed;
        bool whenChosen;
        bool whenPassedThrough;
    };
    const Case cases[] = {
        {27, false, false}, {13, true, false}, {10, true, false}, {0, true, false},  {12, true, false},
        {9, true, true},    {8, true, true},   {'a', true, true}, {127, true, true}, {32, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(KeyEquiv::TakesTyped(c.typed, true), c.whenChosen);
        EXPECT_EQ(KeyEquiv::TakesTyped(c.typed, false), c.whenPassedThrough);
    }
}

TEST(KeyEquivTable, AnIndexOutsideTheKeysIsNeverWritten) {
    Table table;
    table.Load(Defaults());
    for (const int index : {-1, 39, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(table.Assign(index, '0'), Edit::NoSuchKey);
        EXPECT_EQ(table.Clear(index), KeyEquiv::kNone);
        EXPECT_EQ(table.Code(index), KeyEquiv::kNone);
        EXPECT_EQ(table.ToMap(), Defaults()); // "0" still on key 0
    }
}

TEST(KeyEquivTable, ClearKeyTakesOneCharacterAwayUntilNoneIsLeft) {
    Table table;
    table.Load(Defaults());
    EXPECT_EQ(table.Clear(35), 's');
    EXPECT_EQ(table.LabelOf(35), "");
    EXPECT_FALSE(table.ToMap().contains('s'));
    EXPECT_EQ(table.ToMap().size(), 38u);
    EXPECT_EQ(table.Clear(35), KeyEquiv::kNone); // twice: nothing more

    for (int index = 0; index < KeyEquiv::kKeyCount; ++index) {
        table.Clear(index);
    }
    EXPECT_TRUE(table.ToMap().empty());
    // A key cleared can take a character again.
    EXPECT_EQ(table.Assign(35, 's'), Edit::Assigned);
    EXPECT_EQ(table.ToMap(), (Settings_Vars::KeyEquivMap{{'s', 35}}));
}

} // namespace
