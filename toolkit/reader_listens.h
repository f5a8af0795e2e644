// Whether a screen reader listens, and what it is sent: the work of telling
// one (events, texts made for it) is done only while one listens, so that
// without a reader a key costs what it did before. Tests, whose platform
// has no reader's bridge, stand one in to see what a reader would be sent.
#pragma once

#include <functional>

class QAccessibleEvent;

namespace ReaderListens {

bool Now();

// Sends `event` to the reader (the platform's bridge, or the stand-in).
void Send(QAccessibleEvent& event);

// For tests: a reader that takes every event sent; an empty function hands
// the work back to the platform.
void StandIn(std::function<void(QAccessibleEvent&)> reader);

} // namespace ReaderListens
