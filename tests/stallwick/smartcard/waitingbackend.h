#pragma once

// In-memory readers whose card calls wait as those of pcsc-lite do: the card
// layer makes them on a thread of its own while the page's events go on. One
// chosen command can be held there, as by a card that does not answer, until
// the test lets it go or the time is up. While a call is out only that
// thread touches the readers: the test looks at them once the sequence has
// returned.

#include "fakebackend.h"

#include <QByteArray>

#include <chrono>
#include <condition_variable>
#include <mutex>

class WaitingBackend : public ESDK2::FakeBackend
{
public:
    explicit WaitingBackend(int pollInterval = 5) : FakeBackend(pollInterval) { }

    bool callsWaitForTheCard() const override { return true; }

    // The next command that starts with head is held until release(), at
    // most longestMs.
    void holdCommand(const QByteArray &head, int longestMs)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_head = head;
        m_longestMs = longestMs;
        m_released = false;
    }

    bool isHolding()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_holding;
    }

    // Safe from any thread.
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_released = true;
        }
        m_wake.notify_all();
    }

    quint32 transmit(Handle handle, const QByteArray &command, QByteArray &response) override
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!m_head.isEmpty() && command.startsWith(m_head)) {
                m_head.clear();
                m_holding = true;
                m_wake.wait_for(
                    lock, std::chrono::milliseconds(m_longestMs), [this] { return m_released; });
                m_holding = false;
            }
        }
        return FakeBackend::transmit(handle, command, response);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_wake;
    QByteArray m_head;
    int m_longestMs = 0;
    bool m_holding = false;
    bool m_released = false;
};
