#include "platform/esdk2/pcscinfo.h"

#include "platform/esdk2/winscard.h"

#include <QElapsedTimer>
#include <QThread>

using ESDK2::WinsCard;

PCSCInfo::PCSCInfo(QObject *parent) : QObject(parent) { }

ESDK2::CardBackend &PCSCInfo::backend()
{
    if (!m_backend)
        m_backend = ESDK2::CardBackend::current();
    return *m_backend;
}

QStringList PCSCInfo::ListReaders()
{
    QStringList readers;
    const quint32 result = backend().listReaders(readers);
    if (result != WinsCard::SCARD_S_SUCCESS)
        emit exception(int(result), QStringLiteral("ESDK2.PCSCInfo"),
            QStringLiteral("ListReaders: ") + WinsCard::errorCodeName(result), QString());
    return readers;
}

// A reader that is gone reads as empty; only a failing service is an error.
bool PCSCInfo::readerState(
    const QString &reader, ESDK2::CardBackend::ReaderState &state, const QString &what)
{
    const quint32 result = backend().readerState(reader, state);
    if (result == WinsCard::SCARD_S_SUCCESS || result == WinsCard::SCARD_E_UNKNOWN_READER)
        return result == WinsCard::SCARD_S_SUCCESS;
    emit exception(int(result), QStringLiteral("ESDK2.PCSCInfo"),
        what + QStringLiteral(": ") + WinsCard::errorCodeName(result), QString());
    return false;
}

bool PCSCInfo::IsCardInserted(QString ReaderName)
{
    ESDK2::CardBackend::ReaderState state;
    return readerState(ReaderName, state, QStringLiteral("IsCardInserted")) && state.cardPresent;
}

QByteArray PCSCInfo::GetCardATR(QString ReaderName)
{
    ESDK2::CardBackend::ReaderState state;
    if (!readerState(ReaderName, state, QStringLiteral("GetCardATR")))
        return QByteArray();
    return state.atr;
}

uint PCSCInfo::PCSCContext() const
{
    return 0;
}

uint PCSCInfo::stateBits(const QString &reader)
{
    ESDK2::CardBackend::ReaderState state;
    if (!readerState(reader, state, QStringLiteral("GetStatusChange")))
        return WinsCard::SCARD_STATE_UNKNOWN;
    return state.cardPresent ? WinsCard::SCARD_STATE_PRESENT : WinsCard::SCARD_STATE_EMPTY;
}

bool PCSCInfo::GetStatusChange(
    QString ReaderName, uint Timeout, uint CurrentState, uint &EventState)
{
    const uint known = CurrentState & ~uint(WinsCard::SCARD_STATE_CHANGED);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        EventState = stateBits(ReaderName);
        if (EventState != known) {
            EventState |= WinsCard::SCARD_STATE_CHANGED;
            return true;
        }
        const qint64 left = qint64(Timeout) - clock.elapsed();
        if (left <= 0)
            return false;
        QThread::msleep(ulong(qMin<qint64>(left, 50)));
    }
}
