/*
 * Reads a process's processor time from /proc/PID/stat and polls it until it stops growing.
 */
#include "process_idle.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

namespace ProcessIdle {

long long CpuTicks(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command's name, which ends with the last ')'.
    const std::size_t nameEnd = text.rfind(')');
    if (nameEnd == std::string::npos) {
        return 0;
    }
    // Skipping past ") " makes the state field 3; fields 14 and 15 are the user and system times.
    // A missing file reads as empty text and gives 0.
    std::istringstream fields(text.substr(nameEnd + 2));
    std::string field;
    long long ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14 || i == 15)
            ticks += std::atoll(field.c_str());
    }
    return ticks;
}

bool WaitIdle(pid_t pid, std::chrono::steady_clock::duration timeout) {
    using namespace std::chrono_literals;
    const auto start = std::chrono::steady_clock::now();
    long long last = CpuTicks(pid);
    int still = 0;
    // Four unchanged samples 250 ms apart, a second without processor time, count as settled; any
    // change restarts the count.
    while (still < 4) {
        if (std::chrono::steady_clock::now() - start > timeout)
            return false;
        std::this_thread::sleep_for(250ms);
        const long long now = CpuTicks(pid);
        still = now == last ? still + 1 : 0;
        last = now;
    }
    return true;
}

} // namespace ProcessIdle
