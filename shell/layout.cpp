#include "layout.h"

#include <algorithm>
#include <cmath>

namespace Layout {

namespace {
// 12 : 7, the design space's own proportion.
constexpr double kDesignRatio = 1.7142857142857142;

int Trunc(double value) {
    return static_cast<int>(std::trunc(value));
}
} // namespace

Panels Arrange(double scale, bool tape, bool mem) {
    Panels panels;
    const int w = Trunc(std::max(double(kLeastCalcWidth), kDesignWidth * scale));
    const int h = Trunc(std::max(double(kLeastCalcHeight), kDesignHeight * scale));
    panels.calc = {0, 0, w, h};
    panels.window = {w, h};
    if (tape && mem) {
        if (w > kLeastCalcWidth) {
            panels.tape = Rect{w, 0, kTapeWidth, h + kMemoryHeight};
            panels.mem = Rect{0, h, w, kMemoryHeight};
        } else {
            panels.tape = Rect{w, 0, kTapeWidth, h};
            panels.mem = Rect{0, h, w + kTapeWidth, kMemoryHeight};
        }
        panels.window = {w + kTapeWidth, h + kMemoryHeight};
    } else if (tape) {
        panels.tape = Rect{w, 0, kTapeWidth, h};
        panels.window = {w + kTapeWidth, h};
    } else if (mem) {
        panels.mem = Rect{0, h, w, kMemoryHeight};
        panels.window = {w, h + kMemoryHeight};
    }
    return panels;
}

double Clamped(double scale) {
    if (std::isnan(scale)) {
        return kLeastScale;
    }
    return std::min(kMostScale, std::max(kLeastScale, scale));
}

double ScaleForContent(int width, int height, bool tape, bool mem) {
    if (tape && mem) {
        width -= kTapeWidth;
        height -= kMemoryHeight;
    }
    if (width <= 0 || height <= 0) {
        return kLeastScale;
    }
    const double scale = double(width) / double(height) < kDesignRatio ? double(width) / kDesignWidth
                                                                       : double(height) / kDesignHeight;
    return Clamped(scale);
}

double FittingScale(const Area& available, bool tape, bool mem) {
    const double width = available.width - (tape ? kTapeWidth : 0);
    const double height = available.height - (mem ? kMemoryRoom : 0);
    return Clamped(std::min(width / kDesignWidth, height / kDesignHeight));
}

Rect Centred(const Area& available, Size window) {
    return {Trunc(available.left + (available.width - window.width) / 2.0),
            Trunc(available.top + (available.height - window.height) / 2.0), window.width, window.height};
}

Rect OpeningPlace(const Area& available, Size window) {
    return {Trunc(available.left + (available.width - available.left - window.width) / 2.0),
            Trunc(available.top + (available.height - available.top - window.height) / 2.0), window.width,
            window.height};
}

Rect KeptWithin(const Area& available, const Margins& frame, const Rect& window) {
    // Along one side: where the frame starts, given the window's start and
    // the frame's two margins on that side.
    const auto kept = [](int start, int length, int before, int after, int areaStart, int areaLength) {
        const int frameStart = start - before;
        const int frameLength = length + before + after;
        return std::max(areaStart, std::min(frameStart, areaStart + areaLength - frameLength)) + before;
    };
    return {kept(window.left, window.width, frame.left, frame.right, available.left, available.width),
            kept(window.top, window.height, frame.top, frame.bottom, available.top, available.height),
            window.width, window.height};
}

double Increased(double scale) {
    return Clamped(scale + kScaleStep);
}

double Decreased(double scale) {
    return std::max(scale - kScaleStep, kLeastScale);
}

} // namespace Layout
