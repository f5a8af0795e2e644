// window_looks WINDOW MS [X Y WIDTH HEIGHT]: watches the window of that X id
// for MS milliseconds, from outside (DAMAGE), and after each drawing that is
// followed by a short quiet takes its look (a hash of its pixels, or of the
// rectangle given, in window coordinates). Prints how many different looks
// it showed, then how many drawings were seen. Exits 1 when the display
// cannot be used.
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "x_typing.h"

using namespace std::chrono_literals;

namespace {

// FNV-1a over the pixels of one rectangle of the window.
uint64_t LookOf(xcb_connection_t* c, uint32_t window, const XTyping::Geometry& area) {
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(area.x),
                                          static_cast<int16_t>(area.y), static_cast<uint16_t>(area.width),
                                          static_cast<uint16_t>(area.height), ~0u),
                            nullptr),
        &std::free);
    if (!image)
        return 0;
    const uint8_t* data = xcb_get_image_data(image.get());
    const int size = xcb_get_image_data_length(image.get());
    uint64_t hash = 1469598103934665603ull;
    for (int i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 7) {
        std::fprintf(stderr, "usage: %s WINDOW MS [X Y WIDTH HEIGHT]\n", argv[0]);
        return 2;
    }
    const auto window = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 0));
    const auto span = std::chrono::milliseconds(std::atol(argv[2]));

    XTyping::TypingWatch watch;
    if (!watch.Error().empty()) {
        std::fprintf(stderr, "%s: %s\n", argv[0], watch.Error().c_str());
        return 1;
    }
    std::optional<XTyping::Geometry> area;
    if (argc == 7) {
        area =
            XTyping::Geometry{std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]), std::atoi(argv[6])};
    } else if (const auto geometry = watch.GeometryOf(window)) {
        area = XTyping::Geometry{0, 0, geometry->width, geometry->height};
    }
    if (!area || area->width <= 0 || area->height <= 0) {
        std::fprintf(stderr, "%s: no such window or rectangle\n", argv[0]);
        return 1;
    }
    watch.Watch(window);
    std::set<uint64_t> looks{LookOf(watch.Connection(), window, *area)};
    int drawings = 0;
    const auto end = XTyping::Clock::now() + span;
    for (auto now = XTyping::Clock::now(); now < end; now = XTyping::Clock::now()) {
        if (watch.LastDrawing(5ms, end - now)) {
            ++drawings;
            looks.insert(LookOf(watch.Connection(), window, *area));
        }
    }
    std::printf("%zu %d\n", looks.size(), drawings);
    return 0;
}
