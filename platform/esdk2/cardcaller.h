#pragma once

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class QEventLoop;

namespace ESDK2 {

// Makes the PC/SC calls of one card connection. pcsc-lite waits for a card's
// answer without a time limit, so a call that may wait for the card runs on a
// thread of the caller's own. The calling thread waits a few milliseconds for
// it, the first fraction of them awake, then goes on with its events in a
// nested event loop: windows repaint and move, timers fire. A call that has
// been out for silenceMs is told by silenceChanged(true), and its coming back
// after that by silenceChanged(false).
//
// When the program quits during a call (its event loops are told to end),
// the rest of that call is waited for without events, and the caller is
// leaving from then on: its later calls are made without events as well.
class CardCaller : public QObject
{
    Q_OBJECT

public:
    static const int silenceMs = 10000;

    explicit CardCaller(QObject *parent = nullptr);
    // Waits for a call still out: the card's answer, or its removal.
    ~CardCaller() override;

    // Makes the call; on the caller's thread when it may wait for the card,
    // else here and now.
    quint32 call(const std::function<quint32()> &work, bool mayWaitForTheCard);
    bool isLeaving() const;

    // How many calls of all callers are out on their threads.
    static int callsOut();

signals:
    void silenceChanged(bool silent);

private:
    struct Call
    {
        std::function<quint32()> work;
        quint32 result = 0;
        // Set with the mutex held, and looked at without it as well.
        std::atomic<bool> done { false };
        // The loop that waits for the call: set and cleared by the calling
        // thread, with the mutex held.
        QEventLoop *waiting = nullptr;
    };

    void post(const std::shared_ptr<Call> &call);
    void serve();
    bool answeredQuickly(const Call &call);
    void waitWithEvents(const std::shared_ptr<Call> &call);
    void waitWithoutEvents(const Call &call);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<Call>> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
    bool m_leaving = false;
};

} // namespace ESDK2
