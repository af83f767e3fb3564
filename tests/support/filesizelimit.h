#pragma once

#include <csignal>

#include <sys/resource.h>

// While one lives, no regular file of the process grows beyond a number of bytes: a write past it
// fails with EFBIG, as on a disk without room, and needs no root. The soft RLIMIT_FSIZE is lowered
// and SIGXFSZ, which would end the process, is ignored; both come back at the end. Processes
// started meanwhile inherit the limit.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (::getrlimit(RLIMIT_FSIZE, &previous) != 0)
            return;
        rlimit lowered = previous;
        lowered.rlim_cur = bytes;
        active = ::setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }

    ~FileSizeLimit()
    {
        if (active)
            ::setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }

    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool isActive() const { return active; }

private:
    rlimit previous {};
    void (*previousHandler)(int) = SIG_DFL;
    bool active = false;
};
