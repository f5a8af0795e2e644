// A note a signal handler writes on the standard error as the process ends.
// Nothing can be formatted in a handler: the note is formatted beforehand,
// while no handler can write it, and the handler only writes it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>

#include <unistd.h>

namespace Shell {

class SignalNote {
  public:
    // A text longer than the note's room is cut to it.
    template <typename... Args> void Format(const char* format, Args... args) {
        const int length = std::snprintf(text_, sizeof text_, format, args...);
        length_ = length > 0 ? std::min(static_cast<std::size_t>(length), sizeof text_ - 1) : 0;
    }
    // Async-signal-safe, as is WriteText.
    void Write() const { WriteText(text_, length_); }
    static void WriteText(const char* text, std::size_t length) {
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, length);
    }

  private:
    char text_[200] = {};
    std::size_t length_ = 0;
};

} // namespace Shell
