// Alone in its file, so that a test program's own WriteStepReached is
// taken in its place (see tape_write_steps.h).
#include "tape_write_steps.h"

namespace TapeStore {

void WriteStepReached(WriteStep) {}

} // namespace TapeStore
