/*
 * Prepares, starts and ends the processes the window benchmarks watch. A FreshHome makes a
 * temporary folder with data, config, cache and runtime folders in it. Start forks the program
 * with HOME and the XDG variables pointed into that folder, and Kill ends it. TempFolder owns its
 * folder and removes it when destroyed or when another folder is moved into it.
 */
#include "fresh_start.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace BenchSupport {

bool DisplayReady(const XTyping::TypingWatch& display, const char* program) {
    if (display.Error().empty())
        return true;
    std::fprintf(stderr, "%s: %s\nRun it under Xvfb: xvfb-run -a -s '-screen 0 1600x1000x24' %s\n", program,
                 display.Error().c_str(), program);
    return false;
}

TempFolder::TempFolder(const std::string& name) {
    // mkdtemp fills in the X's inside the buffer, and that edited buffer becomes the path; on
    // failure path_ stays empty.
    std::string pattern = "/tmp/q7n-" + name + "-XXXXXX";
    if (mkdtemp(pattern.data()) != nullptr)
        path_ = pattern;
}

TempFolder::~TempFolder() {
    Remove();
}

// The moved-from object is left with an empty path, so its destructor removes nothing.
TempFolder::TempFolder(TempFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempFolder& TempFolder::operator=(TempFolder&& other) noexcept {
    if (this != &other) {
        Remove();
        path_ = std::exchange(other.path_, {});
    }
    return *this;
}

void TempFolder::Remove() {
    // Errors are ignored so the destructor cannot throw; the path is cleared either way.
    std::error_code ignored;
    if (!path_.empty())
        fs::remove_all(path_, ignored);
    path_.clear();
}

FreshHome::FreshHome(const std::string& name) : TempFolder(name) {
    if (Path().empty())
        return;
    for (const char* sub : {"data", "config", "cache", "runtime"})
        fs::create_directories(Path() / sub);
    fs::permissions(Runtime(), fs::perms::owner_all, fs::perm_options::replace);
}

pid_t Start(const FreshHome& home, const fs::path& program, const std::vector<std::string>& arguments,
            bool ownGroup) {
    // argv is built before the fork, so the child only sets variables and calls exec.
    std::vector<std::string> argvText{program.string()};
    argvText.insert(argvText.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& text : argvText)
        argv.push_back(text.data());
    argv.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        if (ownGroup)
            setpgid(0, 0);
        const fs::path& folder = home.Path();
        setenv("HOME", folder.c_str(), 1);
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (folder / "cache").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        // Standard input, output and error all go to /dev/null.
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        // Reached only when execv fails; _exit skips the parent's atexit handlers and stdio
        // buffers.
        _exit(127);
    }
    if (pid > 0 && ownGroup)
        setpgid(pid, pid); // whichever of the two runs first
    return pid;
}

void Kill(pid_t pid) {
    // Only pid itself is signalled, not its group; the wait reaps it.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace BenchSupport
