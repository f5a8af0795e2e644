/*
 * Installs last-resort reports: a terminate handler and, without the address sanitizer, a handler
 * for SIGSEGV and SIGBUS, both writing fixed lines to standard error through Say. The memoryShort
 * flag, set by NoteShortMemory, picks the wording, and programName, set by SayWhenTerminated,
 * heads each line once set.
 */
#include "last_words.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>

#include <signal.h>

#include <unistd.h>

namespace LastWords {

namespace {

// Atomics, since both handlers read them and may run on any thread.
std::atomic<bool> memoryShort{false};
std::atomic<const char*> programName{nullptr};

[[noreturn]] void OnTerminate() {
    // The flag misses a bad_alloc that escaped uncaught; rethrowing the current exception catches
    // that case too.
    bool shortOfMemory = MemoryRanShort();
    // Asking what was thrown needs no memory; rethrowing it does not either.
    if (const std::exception_ptr thrown = std::current_exception()) {
        try {
            std::rethrow_exception(thrown);
        } catch (const std::bad_alloc&) {
            shortOfMemory = true;
        } catch (...) {
        }
    }
    if (const char* name = programName.load()) {
        Say(name);
        Say(": ");
    }
    Say(shortOfMemory ? "the computer ran short of memory, and the application ends. "
                      : "an unexpected error ends the application. ");
    Say("The files it had not saved yet keep their previous contents.\n");
    // abort raises SIGABRT, which no handler here takes, so nothing more is written.
    std::abort();
}

#if !defined(__SANITIZE_ADDRESS__)
// Async-signal-safe: writes, then lets the signal end the process as it
// would have (the handler is reset as it runs).
void OnCrash(int) {
    // Returning re-runs the faulting access; with the handler reset by SA_RESETHAND, that ends the
    // process by the default action.
    const int saved = errno;
    if (const char* name = programName.load()) {
        Say(name);
        Say(": ");
    }
    Say(MemoryRanShort() ? "the application failed after the computer ran short of memory. "
                         : "the application failed. ");
    Say("The files it had not saved yet keep their previous contents.\n");
    errno = saved;
}
#endif

} // namespace

void Say(std::string_view text) noexcept {
    while (!text.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
        // An interrupted write is retried; any other failure, or nothing written, gives up, as
        // there is nowhere else to report it.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        // A partial write leaves the rest for the next round.
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void NoteShortMemory() noexcept {
    memoryShort.store(true);
}

bool MemoryRanShort() noexcept {
    return memoryShort.load();
}

void SayWhenTerminated(const char* name) noexcept {
    programName = name;
    std::set_terminate(&OnTerminate);
#if !defined(__SANITIZE_ADDRESS__)
    // The address sanitizer reports a crash itself.
    struct sigaction action {};
    action.sa_handler = &OnCrash;
    sigemptyset(&action.sa_mask);
    // SA_NODEFER leaves the signal unblocked in the handler, so a fault inside it meets the
    // default action at once.
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (const int signal : {SIGSEGV, SIGBUS}) {
        sigaction(signal, &action, nullptr);
    }
#endif
}

} // namespace LastWords
