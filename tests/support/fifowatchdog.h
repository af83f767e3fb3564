#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// Runs work, which must not wait on the FIFO at fifo. Should it still run
// after a generous time-out, the watchdog opens the FIFO from the other side
// and closes it again, over and over, which ends an open or a read that waits
// there; the work then comes back and the test can fail instead of hanging.
// False when the work was still running at the time-out. A writer released so
// may meet a closed pipe: SIGPIPE is ignored meanwhile.
inline bool finishesWithoutWaitingOn(const QString &fifo, const std::function<void()> &work)
{
    using namespace std::chrono_literals;
    std::atomic<bool> done { false };
    std::atomic<bool> released { false };
    const QByteArray name = QFile::encodeName(fifo);
    std::thread watchdog([&] {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!done && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        while (!done) {
            const int fd = ::open(name.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                released = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(20ms);
        }
    });
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    work();
    done = true;
    watchdog.join();
    std::signal(SIGPIPE, previous);
    return !released;
}
