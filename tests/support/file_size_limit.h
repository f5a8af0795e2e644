// The nearest a test comes to a full disk: while a FileSizeLimit lives, no
// file the process writes can grow past the given size. SIGXFSZ is ignored
// meanwhile, so a write past the limit comes back short instead of ending
// the process. Both are put back as they were when it goes.
#pragma once

#include <csignal>

#include <sys/resource.h>

class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        if (getrlimit(RLIMIT_FSIZE, &saved_) != 0) {
            return;
        }
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = saved_;
        lowered.rlim_cur = bytes;
        holds_ = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit() {
        if (oldHandler_ != SIG_ERR) {
            setrlimit(RLIMIT_FSIZE, &saved_);
            std::signal(SIGXFSZ, oldHandler_);
        }
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit could not be set: the test cannot show anything.
    bool Holds() const { return holds_; }

  private:
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_ERR;
    bool holds_ = false;
};
