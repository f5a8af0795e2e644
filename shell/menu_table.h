// The menu bar as data: the File, Edit and View menus with their entries in
// the order they are shown, each found by its name.
#pragma once

#include <array>
#include <string_view>

namespace MenuTable {

enum class Kind {
    Menu,      // a menu of the bar
    Item,      // a plain command
    AppItem,   // stands in the application menu where the platform has one
    QuitItem,  // the platform's quit command
    Separator, // a line
};

// The shortcut's key with the platform's command modifier (Ctrl, or Cmd on
// macOS); 0 for none.
enum class Shortcut { None, O, S, Q, Z, C, V, T, M, Key1, Key2, Key3, Plus, Minus };

struct Entry {
    std::string_view name;
    std::string_view menu; // the menu it belongs to; empty for a menu itself
    Kind kind;
    std::string_view caption; // "&" marks the mnemonic
    Shortcut shortcut;
};

// clang-format off
inline constexpr std::array<Entry, 28> kEntries{{
    {"MenuFile",          "",         Kind::Menu,      "&File",            Shortcut::None},
    {"mFileAbout",        "MenuFile", Kind::AppItem,   "About...",         Shortcut::None},
    {"mFileSep3",         "MenuFile", Kind::Separator, "-",                Shortcut::None},
    {"mFileLoad",         "MenuFile", Kind::Item,      "Open...",          Shortcut::O},
    {"mFileSave",         "MenuFile", Kind::Item,      "Save...",          Shortcut::S},
    {"UntitledSeparator", "MenuFile", Kind::Separator, "-",                Shortcut::None},
    {"mFileSettings",     "MenuFile", Kind::AppItem,   "Settings...",      Shortcut::None},
    {"mFileSep4",         "MenuFile", Kind::Separator, "-",                Shortcut::None},
    {"mFileQuit",         "MenuFile", Kind::QuitItem,  "&Quit",            Shortcut::Q},
    {"MenuEdit",          "",         Kind::Menu,      "&Edit",            Shortcut::None},
    {"mEditUndo",         "MenuEdit", Kind::Item,      "&Undo",            Shortcut::Z},
    {"mEditSep1",         "MenuEdit", Kind::Separator, "-",                Shortcut::None},
    {"mEditCopy",         "MenuEdit", Kind::Item,      "&Copy",            Shortcut::C},
    {"mEditPaste",        "MenuEdit", Kind::Item,      "&Paste",           Shortcut::V},
    {"mEditSep2",         "MenuEdit", Kind::Separator, "-",                Shortcut::None},
    {"mEditReset",        "MenuEdit", Kind::Item,      "Reset Calculator", Shortcut::None},
    {"MenuView",          "",         Kind::Menu,      "&View",            Shortcut::None},
    {"mViewTape",         "MenuView", Kind::Item,      "Paper Tape",       Shortcut::T},
    {"mViewSep1",         "MenuView", Kind::Separator, "-",                Shortcut::None},
    {"mViewMem",          "MenuView", Kind::Item,      "Memory Content",   Shortcut::M},
    {"mViewSep2",         "MenuView", Kind::Separator, "-",                Shortcut::None},
    {"mViewSmall",        "MenuView", Kind::Item,      "Minimum Size",     Shortcut::Key1},
    {"mViewMedium",       "MenuView", Kind::Item,      "Medium Size",      Shortcut::Key2},
    {"mViewLarge",        "MenuView", Kind::Item,      "Large Size",       Shortcut::Key3},
    {"mViewFull",         "MenuView", Kind::Item,      "Maximum Size",     Shortcut::None},
    {"mViewSep3",         "MenuView", Kind::Separator, "-",                Shortcut::None},
    {"mViewPlus5",        "MenuView", Kind::Item,      "Increase Size",    Shortcut::Plus},
    {"mViewMinus5",       "MenuView", Kind::Item,      "Decrease Size",    Shortcut::Minus},
}};
// clang-format on

// The position of an entry in kEntries, or -1.
constexpr int IndexOf(std::string_view name) {
    for (size_t i = 0; i < kEntries.size(); ++i) {
        if (kEntries[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

} // namespace MenuTable
