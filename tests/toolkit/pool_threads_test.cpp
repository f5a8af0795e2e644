// Qt scales a large picture smoothly in pieces on its global pool's threads
// and waits for them all: once the pool's threads are kept, no thread has to
// be started for it, and a scale done when none could be started ends.
#include <gtest/gtest.h>

#include <QImage>
#include <QThreadPool>

#include <cstdlib>
#include <fstream>

#include <sys/resource.h>
#include <unistd.h>

#include "toolkit/pool_threads.h"

namespace {

// Keeps the pool's threads, then leaves no room for another thread's stack
// (8 MiB): the address space as large as it is now and 6 MiB more. Ends the
// process with 0 once a smooth scale of a large picture has ended.
[[noreturn]] void ScaleWithNoRoomForAThread() {
    // A scale that waits for ever fails the test instead of hanging it.
    alarm(30);
    const int kept = Gui::KeepPoolThreads();
    QImage picture(2400, 1400, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::darkGreen);
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const auto room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (6u << 20);
    const rlimit limit{room, room};
    setrlimit(RLIMIT_AS, &limit);
    const QImage scaled = picture.scaled(1200, 700, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    std::_Exit(kept == QThreadPool::globalInstance()->maxThreadCount() && scaled.width() == 1200 ? 0 : 1);
}

} // namespace

TEST(PoolThreadsDeathTest, AScaleNeedsNoNewThreadOnceThePoolsThreadsAreKept) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers' own mappings need the room the limit takes away";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ScaleWithNoRoomForAThread(), testing::ExitedWithCode(0), "");
}
