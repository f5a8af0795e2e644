// Sounds of the tape panel and its buttons. A sound is feedback only: one
// that fails to play must never stop a row from being printed or let an
// exception reach the event loop; its failure is reported like any other
// unexpected one.
#pragma once

namespace Gui {
void PlaySoundContained(int id) noexcept;
}
