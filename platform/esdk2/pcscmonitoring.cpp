#include "platform/esdk2/pcscmonitoring.h"

#include "platform/esdk2/cardcaller.h"
#include "platform/esdk2/winscard.h"

using ESDK2::WinsCard;
using Snapshot = ESDK2::CardBackend::Snapshot;

PCSCMonitoring::PCSCMonitoring(QObject *parent) : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, &PCSCMonitoring::onTimerTimeout);
}

ESDK2::CardBackend &PCSCMonitoring::backend()
{
    if (!m_backend)
        m_backend = ESDK2::CardBackend::current();
    return *m_backend;
}

bool PCSCMonitoring::isMonitoring() const
{
    return m_monitoring;
}

void PCSCMonitoring::InitializeMonitoring()
{
    if (m_monitoring)
        return;
    m_monitoring = true;
    m_known.clear();
    m_timer.start(backend().pollInterval());
    // The first look comes from the event loop, after the caller has
    // connected to the events.
    QMetaObject::invokeMethod(this, &PCSCMonitoring::onTimerTimeout, Qt::QueuedConnection);
}

void PCSCMonitoring::StopMonitoring()
{
    m_monitoring = false;
    m_timer.stop();
}

// A stopped service has no readers; any other failure leaves what we knew.
bool PCSCMonitoring::look(Snapshot &now)
{
    const quint32 result = backend().snapshot(now);
    if (result == WinsCard::SCARD_S_SUCCESS)
        return true;
    now.clear();
    return result == WinsCard::SCARD_E_NO_SERVICE || result == WinsCard::SCARD_E_SERVICE_STOPPED;
}

// A receiver that lets events run must not start a second look in the middle.
// While card calls are out, their caller lets events run too: a change seen
// then would act on the card's connection in the middle of them, so the look
// waits for a later turn.
void PCSCMonitoring::onTimerTimeout()
{
    if (!m_monitoring || m_reporting || ESDK2::CardCaller::callsOut() > 0)
        return;
    Snapshot now;
    if (!look(now))
        return;
    const Snapshot before = m_known;
    m_known = now;
    m_reporting = true;
    report(before, now);
    m_reporting = false;
}

void PCSCMonitoring::report(const Snapshot &before, const Snapshot &now)
{
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (now.contains(it.key()))
            continue;
        if (it->cardPresent)
            emit OnCardRemoved(it.key());
        emit OnReaderGone(it.key());
    }
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        if (!before.contains(it.key()))
            emit OnReaderArrived(it.key());
    }
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        const ESDK2::CardBackend::ReaderState old = before.value(it.key());
        if (old == *it)
            continue;
        if (old.cardPresent)
            emit OnCardRemoved(it.key());
        if (it->cardPresent)
            emit OnCardInserted(it.key(), QVariant(it->atr));
    }
}
