#pragma once

#include <csignal>

#include <sys/resource.h>

// While it is in force, every write into a file past the limit fails with
// EFBIG, as writes fail on a full disk, and no root is needed: RLIMIT_FSIZE,
// with SIGXFSZ, which would end the process, ignored. Only the soft limit is
// lowered, so that it can be raised again.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        if (::getrlimit(RLIMIT_FSIZE, &previous) != 0)
            return;
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = previous;
        lowered.rlim_cur = limit < previous.rlim_max ? limit : previous.rlim_max;
        active = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
        if (!active)
            std::signal(SIGXFSZ, previousHandler);
    }
    ~FileSizeLimit() { lift(); }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isActive() const { return active; }
    void lift()
    {
        if (!active)
            return;
        ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
        active = false;
    }

private:
    rlimit previous {};
    void (*previousHandler)(int) = SIG_DFL;
    bool active = false;
};
