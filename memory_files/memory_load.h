// Reading a memory file: from the file's bytes and the current state to what
// the machine state becomes, or to why nothing changes.
//
// A load is all or nothing: the whole file, every group of it, is checked
// before the caller applies anything. Each member must hold the JSON type
// the writer gives it (a number, a whole number, true or false, a text);
// members and groups that are absent leave their part of the state alone
// (a register group resets every register to 0 and every count to 1 first,
// a program group empties every line first), and members of other names are
// ignored. Values are brought into the ranges the engine works in.
#pragma once

#include <QByteArrayView>
#include <string>

#include "memory_format.h"

namespace MemoryFile {

enum class LoadStatus {
    Loaded,        // next holds the state with the loaded groups
    NothingLoaded, // the file holds no group at all; nothing changes
    Refused,       // the file is not of this calculator or holds a bad value; nothing changes
};

struct LoadOutcome {
    LoadStatus status = LoadStatus::NothingLoaded;
    // What to tell the user when nothing was loaded: the title and message
    // of an error report. Empty when loaded.
    std::string title;
    std::string message;
    Groups loaded; // the groups next holds from the file
    Snapshot next; // the state after the load; the current state when nothing was loaded
};

LoadOutcome MemoryLoad(QByteArrayView bytes, const Snapshot& current);

} // namespace MemoryFile
