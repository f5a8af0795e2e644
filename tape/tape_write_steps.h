// The moments of a write to the tape's files at which something else may
// happen: another program writes, moves or reads the file, or the process
// is ended. Each write calls WriteStepReached as it comes to one. The
// program's own (tape_write_steps.cpp) does nothing; a test program links
// one of its own in its place, which the linker takes before the
// library's, to stand in for that other program at that very moment.
#pragma once

namespace TapeStore {

enum class WriteStep {
    // Rows added where the file stands (AppendInPlace), in their order:
    Locked,    // the file locked and found to be the tape's; nothing written
    Written,   // the rows written (or a write failed)
    OnDisk,    // the rows put on the disk (or that failed)
    Checked,   // the path checked to still name the file, the rows kept
    TakenBack, // the rows taken out again (or left, when not provably last)
    // The whole tape in the file's place (ReplaceWhole):
    ReplacementOnDisk, // the new file whole and on the disk, about to take its place
    // Rows in a new file beside it (SaveBeside), in their order:
    BesideMade,     // the new file made, under a temporary name if it has one
    BesideWritten,  // the rows in it
    BesideOnDisk,   // and on the disk
    BesideNamed,    // under its own name
    BesideFinished, // its temporary name gone, if it had one
};

void WriteStepReached(WriteStep step);

} // namespace TapeStore
