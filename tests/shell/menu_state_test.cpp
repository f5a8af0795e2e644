/*
 * Tests the static menu table and MenuState::Decide, which turns Inputs such as power, an undo
 * record, clipboard text, the scale and the shown panels into enabled and checked states. Those
 * states are optionals held in kEntries order. MenuTable::IndexOf finds an entry by name and gives
 * -1 for an unknown one. Check and Checked look entries up by name, so the tests do not rest on
 * their positions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "shell/menu_state.h"
#include "shell/menu_table.h"

using MenuTable::kEntries;
using MenuTable::Kind;

// The table is flat: each Menu entry starts a group, and every entry up to the next Menu counts
// toward it. The ASSERT rejects an item placed before any menu.
TEST(MenuTable, ThreeMenusWithTheirEntriesInOrder) {
    std::vector<std::string> menus;
    std::vector<int> counts;
    for (const auto& entry : kEntries) {
        if (entry.kind == Kind::Menu) {
            menus.emplace_back(entry.caption);
            counts.push_back(0);
        } else {
            ASSERT_FALSE(counts.empty());
            ++counts.back();
        }
    }
    EXPECT_EQ(menus, (std::vector<std::string>{"&File", "&Edit", "&View"}));
    EXPECT_EQ(counts, (std::vector<int>{8, 6, 11}));
    for (const char* none : {"mViewFull", "mEditReset", "mFileAbout", "mFileSettings", "MenuFile"}) {
        EXPECT_EQ(kEntries[MenuTable::IndexOf(none)].shortcut, MenuTable::Shortcut::None) << none;
    }
    EXPECT_EQ(kEntries[MenuTable::IndexOf("mFileQuit")].kind, Kind::QuitItem);
    EXPECT_EQ(MenuTable::IndexOf("mNothing"), -1);
}

namespace {

struct Expect {
    const char* name;
    bool enabled;
};

// ASSERT_GE stops a misspelt name here; its -1 would otherwise become a huge size_t index.
void Check(const MenuState::Inputs& in, std::initializer_list<Expect> items, const char* label) {
    const auto states = MenuState::Decide(in);
    for (const Expect& e : items) {
        const int i = MenuTable::IndexOf(e.name);
        ASSERT_GE(i, 0) << e.name;
        EXPECT_EQ(states[static_cast<size_t>(i)].enabled, e.enabled) << label << ": " << e.name;
    }
}

// Unlike Check, this has no guard, so the name must be in the table.
std::optional<bool> Checked(const MenuState::Inputs& in, const char* name) {
    return MenuState::Decide(in)[static_cast<size_t>(MenuTable::IndexOf(name))].checked;
}

} // namespace

// With the power off, every item that reads or changes the calculator is disabled, even with an
// undo record and clipboard text. About, Quit, Reset and the View items stay enabled.
TEST(MenuState, EnablingWhileOnOffAndWithAnUndoRecord) {
    MenuState::Inputs off;
    off.on = false;
    off.undoable = true;
    off.clipboardText = true;
    Check(off,
          {{"mFileSettings", false},
           {"mFileSave", false},
           {"mFileLoad", false},
           {"mEditUndo", false},
           {"mEditCopy", false},
           {"mEditPaste", false},
           {"mFileAbout", true},
           {"mFileQuit", true},
           {"mEditReset", true},
           {"mViewTape", true},
           {"mViewMem", true},
           {"mViewSmall", true},
           {"mViewFull", true},
           {"mViewPlus5", true},
           {"mViewMinus5", true}},
          "off");
    // Default Inputs are taken as on, with no undo record and no clipboard text.
    MenuState::Inputs on;
    Check(on,
          {{"mFileSettings", true},
           {"mFileSave", true},
           {"mFileLoad", true},
           {"mEditUndo", false},
           {"mEditCopy", true},
           {"mEditPaste", false}},
          "on, nothing to undo, no text on the clipboard");
    on.undoable = true;
    on.clipboardText = true;
    Check(on, {{"mEditUndo", true}, {"mEditPaste", true}}, "on, with an undo record and text");
    const auto states = MenuState::Decide(on);
    // Menus and separators get neither an enabled nor a checked state.
    for (size_t i = 0; i < kEntries.size(); ++i) {
        if (kEntries[i].kind == Kind::Menu || kEntries[i].kind == Kind::Separator) {
            EXPECT_FALSE(states[i].enabled.has_value()) << kEntries[i].name;
            EXPECT_FALSE(states[i].checked.has_value()) << kEntries[i].name;
        }
    }
}

// A size is marked only when scale equals its value exactly. 0.25 + 3 x 0.05 ends just below 0.4,
// so it marks nothing; NaN never matches; 0.3 matches no size. Full has no check state at all.
TEST(MenuState, SizeCheckMarksByExactEquality) {
    const struct {
        const char* name;
        double scale;
        bool small, medium, large;
    } cases[] = {
        {"first start", 0.3, false, false, false},
        {"0.25", 0.25, true, false, false},
        {"960 / 2400 is 0.4", 960.0 / 2400, false, true, false},
        {"0.25 + 3 x 0.05 falls below 0.4", 0.25 + 0.05 + 0.05 + 0.05, false, false, false},
        {"0.5", 0.5, false, false, true},
        {"not a number", std::nan(""), false, false, false},
    };
    for (const auto& c : cases) {
        MenuState::Inputs in;
        in.scale = c.scale;
        EXPECT_EQ(Checked(in, "mViewSmall"), c.small) << c.name;
        EXPECT_EQ(Checked(in, "mViewMedium"), c.medium) << c.name;
        EXPECT_EQ(Checked(in, "mViewLarge"), c.large) << c.name;
        EXPECT_EQ(Checked(in, "mViewFull"), std::nullopt) << c.name;
    }
    // Only the tape flag is set, so the tape item is checked and the memory item is not.
    MenuState::Inputs panels;
    panels.winTape = true;
    EXPECT_EQ(Checked(panels, "mViewTape"), true);
    EXPECT_EQ(Checked(panels, "mViewMem"), false);
}
