// What the File menu and the memory panel call to load and save memory files.
//
// Both must be called from a menu or context-menu handler, never from a key
// handler or timer tick: loading shows modal dialogs.
#pragma once

#include "memory_format.h"

namespace File_Actions {

// File > Open... and "Load File..." of every memory-panel list: asks for a
// memory file, loads it whole or not at all, and shows what was wrong in a
// message box. Cancelling the dialog is no error. Whatever happened, it then
// ends number entry and redraws the front panel and the memory panel, so
// callers need nothing more.
void MemoryLoad();

// Who asked to save: each ticks its own groups in the data-group dialog.
enum class SaveCaller {
    FileMenu,      // File > Save...: every group
    StackList,     // "Save File..." of the stack list
    FinancialList, // of the financial list
    RegisterList,  // of the storage-register list
    ProgramList,   // of the program list
};

// The boxes a caller ticks; the settings group only from the File menu.
MemoryFile::Groups SavePreset(SaveCaller caller);

// File > Save... and "Save File..." of every memory-panel list: brings the
// one data-group dialog to the front (creating it if none is open) with the
// caller's boxes ticked, and returns at once. The dialog writes the file
// when the user presses Ok.
void ShowSaveDialog(SaveCaller caller);

} // namespace File_Actions
