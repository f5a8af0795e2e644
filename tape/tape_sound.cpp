#include "tape_sound.h"

#include "engine/global_methods.h"
#include "toolkit/guarded.h"

namespace Gui {

void PlaySoundContained(int id) noexcept {
    // Feedback only: the row or the button's action goes on without it.
    Guarded("tape sound", [id] { Global_Methods::PlaySound(id); });
}

} // namespace Gui
