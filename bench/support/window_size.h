// The size a yardstick program's window is given on its command line: the
// width and height in pixels, each by default the calculator's at its
// first-start scale (720 x 420).
#pragma once

#include <cstdlib>

namespace BenchSupport {

struct WindowSize {
    int width;
    int height;
};

inline WindowSize SizeFromArguments(int argc, char** argv) {
    const auto argument = [&](int index, int fallback) {
        const int value = index < argc ? std::atoi(argv[index]) : 0;
        return value > 0 ? value : fallback;
    };
    return {argument(1, 720), argument(2, 420)};
}

} // namespace BenchSupport
