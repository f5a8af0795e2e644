// What the process says when memory has run short or an error escaped every
// handler, where saying it in the usual way (a box, a formatted log line)
// would itself need memory. Each text is fixed beforehand and written to the
// standard error with write(2): it needs no memory and no toolkit, and can
// be said at any time, the process's end included.
#pragma once

#include <string_view>

namespace LastWords {

// Writes `text` as it stands.
void Say(std::string_view text) noexcept;

// Memory ran short somewhere and what failed was handled: the end of the
// run must not count on memory any more (it ends without taking the
// process apart).
void NoteShortMemory() noexcept;
bool MemoryRanShort() noexcept;

// From now on an error that escapes every handler ends the process with a
// line that says so, and that memory had run short where it had, in place
// of the C++ library's own report, which needs memory itself. `name` is
// the program's name at the head of the line; it must live as long as the
// process.
// The same for a crash (a fault in memory access, as where a library
// takes a failed allocation for a block): the line is written, then the
// crash takes its course.
void SayWhenTerminated(const char* name) noexcept;

} // namespace LastWords
