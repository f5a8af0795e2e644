/*
 * Computes, for each table entry and from Inputs alone, whether its item may be chosen and whether
 * it carries a check mark; ApplyMenuState later sets these on the actions found by name.
 */
#include "menu_state.h"

#include <string_view>

namespace MenuState {

std::array<ItemState, MenuTable::kEntries.size()> Decide(const Inputs& in) {
    std::array<ItemState, MenuTable::kEntries.size()> states{};
    for (size_t i = 0; i < MenuTable::kEntries.size(); ++i) {
        const MenuTable::Entry& entry = MenuTable::kEntries[i];
        // Both parts stay empty, so ApplyMenuState leaves menus and separators untouched.
        if (entry.kind == MenuTable::Kind::Menu || entry.kind == MenuTable::Kind::Separator) {
            continue;
        }
        const std::string_view name = entry.name;
        ItemState& state = states[i];
        if (name == "mFileSettings" || name == "mFileSave" || name == "mFileLoad" || name == "mEditCopy") {
            state.enabled = in.on;
        } else if (name == "mEditUndo") {
            state.enabled = in.on && in.undoable;
        } else if (name == "mEditPaste") {
            state.enabled = in.on && in.clipboardText;
        } else {
            // Every other item, Reset, Quit, About and the view commands included, stays choosable
            // even while switched off.
            state.enabled = true;
        }
        if (name == "mViewTape") {
            state.checked = in.winTape;
        } else if (name == "mViewMem") {
            state.checked = in.winMem;
        } else if (name == "mViewSmall") {
            // Exact comparison: the default scale 0.3 checks none of the three presets.
            state.checked = in.scale == 0.25;
        } else if (name == "mViewMedium") {
            state.checked = in.scale == 0.4;
        } else if (name == "mViewLarge") {
            state.checked = in.scale == 0.5;
        }
    }
    return states;
}

} // namespace MenuState
