// While it lives, no file of the process grows past a size: writes beyond it fail with
// EFBIG (also for root, whom folder permissions do not stop) instead of raising SIGXFSZ.
#pragma once
#include <csignal>
#include <cstddef>
#include <sys/resource.h>

class TFileSizeLimit {
public:
    explicit TFileSizeLimit(size_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = rlim_t(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};
