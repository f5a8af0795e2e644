// Alone in its file, so that a test program's own ClaimStepReached is taken
// in its place (see single_copy_steps.h).
#include "single_copy_steps.h"

namespace Shell {

void ClaimStepReached(ClaimStep) {}

} // namespace Shell
