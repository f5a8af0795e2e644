/*
 * Keeps functions while a hold is on, then runs or drops them at Release; flag and list are plain
 * globals.
 */
#include "modal_hold.h"

#include <utility>
#include <vector>

namespace ModalHold {

namespace {

bool held = false;
std::vector<std::function<void()>>& Kept() {
    static std::vector<std::function<void()>> kept;
    return kept;
}

} // namespace

bool Held() {
    return held;
}

void Hold() {
    held = true;
}

void Release(bool open) {
    held = false;
    // Taken out before any runs, so an Open during Release runs at once instead of growing this
    // list.
    std::vector<std::function<void()>> kept = std::exchange(Kept(), {});
    if (!open)
        return;
    for (const std::function<void()>& each : kept)
        each();
}

void Open(std::function<void()> open) {
    if (held)
        Kept().push_back(std::move(open));
    else
        open();
}

} // namespace ModalHold
