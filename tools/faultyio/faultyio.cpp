// A preloaded library that makes file operations fail, stall or end the
// process, for tests and benchmarks of the program's careful writes. Only files
// under FAULTYIO_ROOT are touched; without it every call passes straight on.
//
//   FAULTYIO_ROOT=<folder>       the files that count: this folder and below
//   FAULTYIO_KILL_AT=<n>         the process is killed (SIGKILL) just before its
//                                n-th file step: a file opened to be written,
//                                a rename, link, unlink, mkdir, rmdir or sync
//   FAULTYIO_STEP_LOG=<file>     each file step appended as "<n> <what> <path>"
//   FAULTYIO_FAIL_FSYNC=<n>      the n-th sync of a file (fsync, fdatasync)
//                                fails with EIO, after syncing nothing
//   FAULTYIO_FAIL_CLOSE=<n>      the n-th close of a file opened to be written
//                                closes it, then reports EIO
//   FAULTYIO_FSYNC_DELAY_MS=<ms> every sync takes that much longer
//
// Numbers count from 1 and are counted for the whole process, over all its
// threads. The step log is written with plain system calls, never counted.

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

constexpr int TrackedFds = 65536;

// Per descriptor: 0 untracked, 1 opened under the root, 2 and opened to be written.
std::atomic<unsigned char> tracked[TrackedFds];
std::atomic<long> steps { 0 };
std::atomic<long> syncs { 0 };
std::atomic<long> writtenCloses { 0 };

struct Settings {
    bool active = false;
    char root[PATH_MAX] = {};
    size_t rootLength = 0;
    long killAt = 0;
    long failSync = 0;
    long failClose = 0;
    long syncDelayMs = 0;
    char stepLog[PATH_MAX] = {};
};

long number(const char *name)
{
    const char *text = getenv(name);
    return text ? strtol(text, nullptr, 10) : 0;
}

const Settings &settings()
{
    static const Settings read = [] {
        Settings s;
        const char *root = getenv("FAULTYIO_ROOT");
        if (!root || !*root || strlen(root) >= sizeof s.root)
            return s;
        strcpy(s.root, root);
        s.rootLength = strlen(root);
        while (s.rootLength > 1 && s.root[s.rootLength - 1] == '/')
            s.root[--s.rootLength] = '\0';
        s.active = true;
        s.killAt = number("FAULTYIO_KILL_AT");
        s.failSync = number("FAULTYIO_FAIL_FSYNC");
        s.failClose = number("FAULTYIO_FAIL_CLOSE");
        s.syncDelayMs = number("FAULTYIO_FSYNC_DELAY_MS");
        const char *log = getenv("FAULTYIO_STEP_LOG");
        if (log && strlen(log) < sizeof s.stepLog)
            strcpy(s.stepLog, log);
        return s;
    }();
    return read;
}

template<class F> F next(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The absolute form of path as seen from dirfd, without resolving links.
bool absolute(int dirfd, const char *path, char *out)
{
    if (!path)
        return false;
    if (path[0] == '/')
        return snprintf(out, PATH_MAX, "%s", path) < PATH_MAX;
    char base[PATH_MAX];
    if (dirfd == AT_FDCWD) {
        if (!getcwd(base, sizeof base))
            return false;
    } else {
        char link[64];
        snprintf(link, sizeof link, "/proc/self/fd/%d", dirfd);
        const ssize_t length = readlink(link, base, sizeof base - 1);
        if (length < 0)
            return false;
        base[length] = '\0';
    }
    return snprintf(out, PATH_MAX, "%s/%s", base, path) < PATH_MAX;
}

bool underRoot(int dirfd, const char *path, char *full)
{
    const Settings &s = settings();
    if (!s.active || !absolute(dirfd, path, full))
        return false;
    return strncmp(full, s.root, s.rootLength) == 0
        && (full[s.rootLength] == '/' || full[s.rootLength] == '\0');
}

bool isTracked(int fd)
{
    return fd >= 0 && fd < TrackedFds && tracked[fd].load() != 0;
}

void track(int fd, bool forWriting)
{
    if (fd >= 0 && fd < TrackedFds)
        tracked[fd].store(forWriting ? 2 : 1);
}

void logStep(long n, const char *what, const char *path)
{
    const Settings &s = settings();
    if (!*s.stepLog)
        return;
    char line[PATH_MAX + 64];
    const int length = snprintf(line, sizeof line, "%ld %s %s\n", n, what, path);
    const int fd = static_cast<int>(
        syscall(SYS_openat, AT_FDCWD, s.stepLog, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600));
    if (fd < 0)
        return;
    if (syscall(SYS_write, fd, line, static_cast<size_t>(length)) < 0)
        errno = 0;
    syscall(SYS_close, fd);
}

// One file step under the root: counted, logged, and the process ends at the
// step it was told to.
void step(const char *what, const char *path)
{
    const long n = ++steps;
    logStep(n, what, path);
    if (settings().killAt == n)
        raise(SIGKILL);
}

void stepOnFd(const char *what, int fd)
{
    char link[64];
    char path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = readlink(link, path, sizeof path - 1);
    path[length < 0 ? 0 : length] = '\0';
    step(what, path);
}

bool opensForWriting(int flags)
{
    return (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
}

bool needsMode(int flags)
{
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

using OpenAt = int (*)(int, const char *, int, ...);

int openUnder(const char *name, int dirfd, const char *path, int flags, mode_t mode)
{
    static const OpenAt real = next<OpenAt>(name);
    char full[PATH_MAX];
    const bool counted = underRoot(dirfd, path, full);
    if (counted && opensForWriting(flags))
        step("open", full);
    const int fd = real(dirfd, path, flags, mode);
    if (counted)
        track(fd, opensForWriting(flags));
    return fd;
}

mode_t modeOf(int flags, va_list arguments)
{
    return needsMode(flags) ? static_cast<mode_t>(va_arg(arguments, int)) : 0;
}

int syncWith(const char *name, int fd)
{
    using Sync = int (*)(int);
    static Sync real[2] = { next<Sync>("fsync"), next<Sync>("fdatasync") };
    const Sync call = strcmp(name, "fsync") == 0 ? real[0] : real[1];
    if (!isTracked(fd))
        return call(fd);
    stepOnFd(name, fd);
    const Settings &s = settings();
    if (s.syncDelayMs > 0) {
        const timespec pause { s.syncDelayMs / 1000, (s.syncDelayMs % 1000) * 1000000 };
        nanosleep(&pause, nullptr);
    }
    if (++syncs == s.failSync) {
        errno = EIO;
        return -1;
    }
    return call(fd);
}

// real is the C library's function, looked up by each caller once: functions
// of one type (rename and link, unlink and rmdir) must not share it.
template<class F, class... Arguments>
int pathStep(F real, const char *what, int dirfd, const char *path, Arguments... rest)
{
    char full[PATH_MAX];
    if (underRoot(dirfd, path, full))
        step(what, full);
    return real(rest...);
}

} // namespace

extern "C" {

int open(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openUnder("openat", AT_FDCWD, path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openUnder("openat64", AT_FDCWD, path, flags, mode);
}

int openat(int dirfd, const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openUnder("openat", dirfd, path, flags, mode);
}

int openat64(int dirfd, const char *path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = modeOf(flags, arguments);
    va_end(arguments);
    return openUnder("openat64", dirfd, path, flags, mode);
}

int __open_2(const char *path, int flags)
{
    return openUnder("openat", AT_FDCWD, path, flags, 0);
}

int __open64_2(const char *path, int flags)
{
    return openUnder("openat64", AT_FDCWD, path, flags, 0);
}

int __openat_2(int dirfd, const char *path, int flags)
{
    return openUnder("openat", dirfd, path, flags, 0);
}

int __openat64_2(int dirfd, const char *path, int flags)
{
    return openUnder("openat64", dirfd, path, flags, 0);
}

int creat(const char *path, mode_t mode)
{
    return openUnder("openat", AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, mode);
}

int creat64(const char *path, mode_t mode)
{
    return openUnder("openat64", AT_FDCWD, path, O_WRONLY | O_CREAT | O_TRUNC, mode);
}

int close(int fd)
{
    using Close = int (*)(int);
    static const Close real = next<Close>("close");
    const bool written = fd >= 0 && fd < TrackedFds && tracked[fd].load() == 2;
    if (fd >= 0 && fd < TrackedFds)
        tracked[fd].store(0);
    const int result = real(fd);
    if (result == 0 && written && ++writtenCloses == settings().failClose) {
        errno = EIO;
        return -1;
    }
    return result;
}

int fsync(int fd)
{
    return syncWith("fsync", fd);
}

int fdatasync(int fd)
{
    return syncWith("fdatasync", fd);
}

int rename(const char *from, const char *to)
{
    using Rename = int (*)(const char *, const char *);
    static const Rename real = next<Rename>("rename");
    return pathStep(real, "rename", AT_FDCWD, to, from, to);
}

int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    using Rename = int (*)(int, const char *, int, const char *);
    static const Rename real = next<Rename>("renameat");
    return pathStep(real, "rename", toDir, to, fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags)
{
    using Rename = int (*)(int, const char *, int, const char *, unsigned int);
    static const Rename real = next<Rename>("renameat2");
    return pathStep(real, "rename", toDir, to, fromDir, from, toDir, to, flags);
}

int link(const char *from, const char *to)
{
    using Link = int (*)(const char *, const char *);
    static const Link real = next<Link>("link");
    return pathStep(real, "link", AT_FDCWD, to, from, to);
}

int unlink(const char *path)
{
    using Unlink = int (*)(const char *);
    static const Unlink real = next<Unlink>("unlink");
    return pathStep(real, "unlink", AT_FDCWD, path, path);
}

int unlinkat(int dirfd, const char *path, int flags)
{
    using Unlink = int (*)(int, const char *, int);
    static const Unlink real = next<Unlink>("unlinkat");
    return pathStep(real, "unlink", dirfd, path, dirfd, path, flags);
}

int mkdir(const char *path, mode_t mode)
{
    using MakeDir = int (*)(const char *, mode_t);
    static const MakeDir real = next<MakeDir>("mkdir");
    return pathStep(real, "mkdir", AT_FDCWD, path, path, mode);
}

int rmdir(const char *path)
{
    using RemoveDir = int (*)(const char *);
    static const RemoveDir real = next<RemoveDir>("rmdir");
    return pathStep(real, "rmdir", AT_FDCWD, path, path);
}

} // extern "C"
