#include "platform/esdk2/cardcaller.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>

namespace ESDK2 {

namespace {

std::atomic<int> callsOutNow { 0 };

// Most answers come within a millisecond. As long as this the caller waits
// without events: nobody notices such a wait, and a command that comes back
// in it costs no event loop. Its first part it waits awake, giving way to
// other threads: being woken costs about as long as a command takes.
const std::chrono::milliseconds quickAnswer(5);
const std::chrono::microseconds awakeWait(300);

} // namespace

CardCaller::CardCaller(QObject *parent) : QObject(parent) { }

CardCaller::~CardCaller()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

int CardCaller::callsOut()
{
    return callsOutNow;
}

bool CardCaller::isLeaving() const
{
    return m_leaving;
}

quint32 CardCaller::call(const std::function<quint32()> &work, bool mayWaitForTheCard)
{
    if (!mayWaitForTheCard)
        return work();
    auto call = std::make_shared<Call>();
    call->work = work;
    post(call);
    ++callsOutNow;
    if (m_leaving)
        waitWithoutEvents(*call);
    else if (!answeredQuickly(*call))
        waitWithEvents(call);
    --callsOutNow;
    std::lock_guard<std::mutex> lock(m_mutex);
    return call->result;
}

void CardCaller::post(const std::shared_ptr<Call> &call)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { serve(); });
        m_queue.push_back(call);
    }
    m_wake.notify_all();
}

// The caller's thread: one call after another, in the order they came. Each
// call's end is told to the thread that waits for it through its events.
void CardCaller::serve()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty())
            return;
        const std::shared_ptr<Call> call = m_queue.front();
        m_queue.pop_front();
        lock.unlock();
        const quint32 result = call->work();
        lock.lock();
        call->result = result;
        call->done = true;
        m_wake.notify_all();
        if (call->waiting)
            QMetaObject::invokeMethod(
                this,
                [call] {
                    if (call->waiting)
                        call->waiting->quit();
                },
                Qt::QueuedConnection);
    }
}

bool CardCaller::answeredQuickly(const Call &call)
{
    const auto awakeUntil = std::chrono::steady_clock::now() + awakeWait;
    while (!call.done && std::chrono::steady_clock::now() < awakeUntil)
        std::this_thread::yield();
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_wake.wait_for(lock, quickAnswer - awakeWait, [&call] { return bool(call.done); });
}

// The call's thread tells the loop of the call's end when the loop was
// there before the end. An event loop that ends before the call did was
// ended by the program's quitting, which ends every event loop and lets no
// new one run.
void CardCaller::waitWithEvents(const std::shared_ptr<Call> &call)
{
    QEventLoop loop;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (call->done)
            return;
        call->waiting = &loop;
    }
    QTimer silence;
    silence.setSingleShot(true);
    bool silent = false;
    connect(&silence, &QTimer::timeout, this, [this, &silent] {
        silent = true;
        emit silenceChanged(true);
    });
    silence.start(silenceMs);
    loop.exec();
    silence.stop();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        call->waiting = nullptr;
    }
    if (!call->done) {
        m_leaving = true;
        waitWithoutEvents(*call);
    }
    if (silent)
        emit silenceChanged(false);
}

void CardCaller::waitWithoutEvents(const Call &call)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [&call] { return bool(call.done); });
}

} // namespace ESDK2
