// Starting a program as a new user would meet it: a new process on the X
// display with a home and XDG folders of its own, fresh for each start, so
// no start finds what an earlier one left. For the benchmarks that watch the
// real window from outside.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "x_typing.h"

namespace BenchSupport {

// Whether `display` can be used; else says on the standard error why not,
// and how to run `program` (its argv[0]) under Xvfb.
bool DisplayReady(const XTyping::TypingWatch& display, const char* program);

// A new empty folder /tmp/q7n-NAME-XXXXXX, removed with this object.
class TempFolder {
  public:
    TempFolder() = default; // no folder
    explicit TempFolder(const std::string& name);
    ~TempFolder();
    TempFolder(TempFolder&& other) noexcept;
    TempFolder& operator=(TempFolder&& other) noexcept;

    // Empty when the folder could not be made.
    const std::filesystem::path& Path() const { return path_; }

  private:
    void Remove();
    std::filesystem::path path_;
};

// A new folder /tmp/q7n-NAME-XXXXXX with the XDG data, config, cache and
// runtime folders in it, removed with this object.
class FreshHome : public TempFolder {
  public:
    FreshHome() = default; // no folder
    explicit FreshHome(const std::string& name);

    std::filesystem::path Data() const { return Path() / "data"; }
    // Where the application keeps its files in this home (not made here).
    std::filesystem::path AppData() const { return Data() / "OrvaneSoftware" / "Orvane-Q7N Classic"; }
    std::filesystem::path Runtime() const { return Path() / "runtime"; }
};

// Starts `program` with `arguments` in a new process on the X display, whose
// HOME and XDG folders are `home`'s and whose standard streams lead nowhere;
// in a process group of its own when `ownGroup` (so whatever it starts can
// be ended with it). The process id, or -1.
pid_t Start(const FreshHome& home, const std::filesystem::path& program,
            const std::vector<std::string>& arguments = {}, bool ownGroup = false);

// Kills the process and waits for its end.
void Kill(pid_t pid);

} // namespace BenchSupport
