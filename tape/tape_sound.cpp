#include "tape_sound.h"

#include "engine/global_methods.h"

namespace Gui {

void PlaySoundContained(int id) noexcept {
    try {
        Global_Methods::PlaySound(id);
    } catch (...) {
        // Feedback only: the row or the button's action goes on without it.
    }
}

} // namespace Gui
