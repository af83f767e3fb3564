#include "platform/esdk2/cardcaller.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>

namespace ESDK2 {

namespace {

std::atomic<int> callsOutNow { 0 };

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
    else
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
        QMetaObject::invokeMethod(
            this,
            [call] {
                if (call->waiting)
                    call->waiting->quit();
            },
            Qt::QueuedConnection);
    }
}

bool CardCaller::isDone(const Call &call)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return call.done;
}

// An event loop that ends before the call did was ended by the program's
// quitting, which ends every event loop and lets no new one run.
void CardCaller::waitWithEvents(const std::shared_ptr<Call> &call)
{
    QEventLoop loop;
    QTimer silence;
    silence.setSingleShot(true);
    bool silent = false;
    connect(&silence, &QTimer::timeout, this, [this, &silent] {
        silent = true;
        emit silenceChanged(true);
    });
    call->waiting = &loop;
    if (!isDone(*call)) {
        silence.start(silenceMs);
        loop.exec();
    }
    call->waiting = nullptr;
    silence.stop();
    if (!isDone(*call)) {
        m_leaving = true;
        waitWithoutEvents(*call);
    }
    if (silent)
        emit silenceChanged(false);
}

void CardCaller::waitWithoutEvents(const Call &call)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_wake.wait(lock, [&call] { return call.done; });
}

} // namespace ESDK2
