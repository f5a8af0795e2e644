// release_to_display WINDOW KEY TRIES: presses KEY (one character, typed
// through XTEST) in the window of that X id, waits until the window has
// drawn the key down and is quiet, then releases it and sends nothing more.
// Prints, for each of TRIES such keys, the milliseconds from the release to
// the first drawing after which the window looks as it stays. Exits 1 when
// the display cannot be used or a release changed nothing.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "x_typing.h"

using namespace std::chrono_literals;

int main(int argc, char** argv) {
    if (argc != 4 || std::string(argv[2]).size() != 1) {
        std::fprintf(stderr, "usage: %s WINDOW KEY TRIES\n", argv[0]);
        return 2;
    }
    const auto window = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 0));
    const auto keysym = static_cast<uint32_t>(static_cast<unsigned char>(argv[2][0]));
    const int tries = std::atoi(argv[3]);

    XTyping::TypingWatch watch;
    if (!watch.Error().empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[0], watch.Error().c_str());
        return 1;
    }
    const uint8_t key = watch.KeyCode(keysym);
    if (key == 0) {
        std::fprintf(stderr, "%s: no key types '%c'\n", argv[0], argv[2][0]);
        return 1;
    }
    watch.Focus(window);
    watch.Watch(window);
    watch.WaitUntilQuiet(300ms, 5s);
    // The key is held until its press has been drawn: no repeat may come
    // in between, however long that takes.
    watch.SetAutoRepeat(key, false);
    int failed = 0;
    for (int i = 0; i < tries && failed == 0; ++i) {
        watch.Press(key);
        watch.WaitUntilQuiet(300ms, 5s);
        const uint64_t before = watch.Look();
        const XTyping::Clock::time_point released = XTyping::Clock::now();
        watch.Release(key);
        const auto time = watch.TimeToLook(released, before, 300ms, 5s);
        if (!time) {
            std::fprintf(stderr, "%s: the release of '%c' changed nothing in the window\n", argv[0],
                         argv[2][0]);
            failed = 1;
        } else {
            std::printf("%.1f\n", std::chrono::duration<double, std::milli>(*time).count());
        }
    }
    watch.SetAutoRepeat(key, true);
    return failed;
}
