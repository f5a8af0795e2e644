// The speech service (speech-dispatcher) runs once per user session; its
// client library starts it on first use when it is not yet running. The
// library starts it with fork(), and forking a process of this size holds the
// memory allocator's locks and the address space for tens of milliseconds on
// a busy machine: every thread of the application waits meanwhile, the GUI
// thread with a key in hand included. Started first through posix_spawn
// (which copies nothing and takes no allocator lock), the service is found
// running by the library, which then only connects.
#pragma once

#include <functional>
#include <string>

namespace Gui::SpeechService {

// Reads an environment variable; null when it is not set.
using Environment = std::function<const char*(const char* name)>;

// The socket that the client library connects to by default:
// "speech-dispatcher/speechd.sock" in the session's runtime folder. Empty
// when the environment names an address or a command of its own
// (SPEECHD_ADDRESS, SPEECHD_CMD), or gives no runtime folder: those are left
// to the library's own start.
std::string DefaultSocket(const Environment& environment);

// Starts the service for `socket` unless it answers there already, and
// returns once the service is ready or has given up (about a second on an
// idle machine). Blocks the calling thread only; run it off the GUI thread.
// A service that cannot be started is left to the library to report.
void EnsureRunning(const std::string& socket);

} // namespace Gui::SpeechService
