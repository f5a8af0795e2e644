// Edit > Undo: puts back what the latest clearing key or backspace saved in
// the undo records. One level: the records of that one action, no further.
#pragma once

namespace UndoRecords {

// True when the latest action left records that Undo would restore: the
// first press of CLX, CLEAR Σ, CLEAR REG or CLEAR FIN (the key's marker still
// pending), or a backspace in the number being typed. Records of earlier
// actions, or records that do not read back, give false.
bool CanUndo();

// Restores those records: the cleared stack, registers with their repeat
// counts and financial registers, ending number entry; or the typed number
// as it stood before the backspace, keeping entry open. Then the records are
// spent. Returns false, changing nothing, when CanUndo() is false.
bool Undo();

} // namespace UndoRecords
