// A full disk for the test's own process: while it lives, no file may grow past the limit and a
// write beyond it fails with EFBIG instead of raising SIGXFSZ. Root ignores file modes, not this.
#pragma once

#include <csignal>
#include <sys/resource.h>

class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        Set(bytes);
    }
    ~FileSizeLimit() { Lift(); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    void Set(rlim_t bytes)
    {
        if (!active_) handler_ = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit low = saved_;
        low.rlim_cur = bytes < saved_.rlim_max ? bytes : saved_.rlim_max;
        active_ = ::setrlimit(RLIMIT_FSIZE, &low) == 0;
    }
    // Gives the disk back before the object goes, as a user freeing space would.
    void Lift()
    {
        if (!active_) return;
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, handler_);
        active_ = false;
    }
    bool Active() const { return active_; }

private:
    struct rlimit saved_ {};
    void (*handler_)(int) = SIG_DFL;
    bool active_ = false;
};
