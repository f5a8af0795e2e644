// What a started program is doing, read from /proc: its processor time, and
// a wait until it has settled, so a benchmark times a step only once the
// program has finished its own work.
#pragma once

#include <sys/types.h>

#include <chrono>

namespace ProcessIdle {

// The processor time the process has used (user and system), in clock
// ticks; 0 once it is gone.
long long CpuTicks(pid_t pid);

// Waits until the process has used no processor time for a second; false
// when it has not settled within `timeout`.
bool WaitIdle(pid_t pid, std::chrono::steady_clock::duration timeout);

} // namespace ProcessIdle
