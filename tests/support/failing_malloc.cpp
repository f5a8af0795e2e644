// failing_malloc: preloaded (LD_PRELOAD) into a program, makes its memory run
// short on demand. Once armed, the allocation numbered FAILING_MALLOC_AT
// (1: the first one after arming) fails as malloc fails when the system has
// no memory left: null and ENOMEM, so that operator new throws
// std::bad_alloc. FAILING_MALLOC_MODE is "once" (that one alone fails) or
// "always" (it and every later one). Allocations of every thread count.
//
// It arms itself on the first key pressed with Control held that the X
// server sends the program (Ctrl+Q, typed with xdotool): what the program
// does from then on is what is counted, with no change to it. With
// FAILING_MALLOC_AT=0 nothing fails, and the number of allocations made
// from the arming to the end is told at the end.
//
// What it tells (armed, the first failure, the count) goes to the standard
// error through write(2), prefixed "failing-malloc:".
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <unistd.h>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

std::atomic<bool> armed{false};
std::atomic<std::uint64_t> counted{0};
std::atomic<bool> told{false};
std::uint64_t failAt = 0; // 0: nothing fails
bool always = false;

void Tell(const char* text) {
    [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
}

void TellNumber(const char* head, std::uint64_t n) {
    char digits[24];
    std::size_t at = sizeof digits;
    digits[--at] = '\0';
    digits[--at] = '\n';
    do {
        digits[--at] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    Tell(head);
    Tell(digits + at);
}

// Read before main, while nothing is armed.
__attribute__((constructor)) void ReadTheEnvironment() {
    if (const char* at = std::getenv("FAILING_MALLOC_AT"))
        failAt = std::strtoull(at, nullptr, 10);
    const char* mode = std::getenv("FAILING_MALLOC_MODE");
    always = mode != nullptr && std::strcmp(mode, "always") == 0;
}

__attribute__((destructor)) void TellTheCount() {
    if (failAt == 0 && armed.load())
        TellNumber("failing-malloc: allocations since armed: ", counted.load());
}

// Whether this allocation fails.
bool Fails() {
    if (!armed.load(std::memory_order_relaxed))
        return false;
    const std::uint64_t n = counted.fetch_add(1) + 1;
    if (failAt == 0 || n < failAt || (n > failAt && !always))
        return false;
    if (!told.exchange(true))
        TellNumber("failing-malloc: failed allocation ", n);
    errno = ENOMEM;
    return true;
}

// An X event: a key pressed with Control held arms the count.
struct XEvent {
    std::uint8_t type;
    std::uint8_t detail;
    std::uint16_t sequence;
    std::uint32_t time;
    std::uint32_t root;
    std::uint32_t event;
    std::uint32_t child;
    std::int16_t rootX, rootY, eventX, eventY;
    std::uint16_t state;
};
constexpr std::uint8_t kKeyPress = 2;
constexpr std::uint16_t kControlMask = 4;

void Look(const void* event) {
    if (event == nullptr || armed.load())
        return;
    const auto* x = static_cast<const XEvent*>(event);
    if ((x->type & 0x7f) == kKeyPress && (x->state & kControlMask) != 0) {
        armed = true;
        Tell("failing-malloc: armed\n");
    }
}

template <typename Function> Function Next(const char* name) {
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

void* malloc(std::size_t size) {
    return Fails() ? nullptr : __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    return Fails() ? nullptr : __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) {
    return Fails() ? nullptr : __libc_realloc(block, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
    return Fails() ? nullptr : __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return Fails() ? nullptr : __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    if (Fails())
        return ENOMEM;
    void* block = __libc_memalign(alignment, size);
    if (block == nullptr)
        return ENOMEM;
    *out = block;
    return 0;
}

void* xcb_wait_for_event(void* connection) {
    static const auto next = Next<void* (*)(void*)>("xcb_wait_for_event");
    void* event = next(connection);
    Look(event);
    return event;
}

void* xcb_poll_for_event(void* connection) {
    static const auto next = Next<void* (*)(void*)>("xcb_poll_for_event");
    void* event = next(connection);
    Look(event);
    return event;
}

void* xcb_poll_for_queued_event(void* connection) {
    static const auto next = Next<void* (*)(void*)>("xcb_poll_for_queued_event");
    void* event = next(connection);
    Look(event);
    return event;
}
}
