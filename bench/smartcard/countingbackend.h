#pragma once

// The pcsc-lite backend, with every command it carries written down with the
// time it went and its other calls to pcscd counted, for the card benchmarks.

#include "platform/esdk2/pcscbackend.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>

class CountingBackend : public ESDK2::PcscBackend
{
public:
    CountingBackend() { m_clock.start(); }

    quint32 transmit(Handle handle, const QByteArray &command, QByteArray &response) override
    {
        note(command);
        return PcscBackend::transmit(handle, command, response);
    }
    quint32 readerState(const QString &reader, ReaderState &state) override
    {
        ++otherCalls;
        return PcscBackend::readerState(reader, state);
    }
    // With markReconnects, a connection opened after commands went to the
    // card (which the program resets when it disconnects) is marked by an
    // empty entry in the commands.
    quint32 connect(const QString &reader, quint32 shareMode, quint32 protocols, Handle &handle,
        quint32 &activeProtocol) override
    {
        ++otherCalls;
        if (markReconnects && !commands.isEmpty() && !commands.last().isEmpty())
            note(QByteArray());
        return PcscBackend::connect(reader, shareMode, protocols, handle, activeProtocol);
    }
    quint32 disconnect(Handle handle, quint32 disposition) override
    {
        ++otherCalls;
        disconnectedNs = m_clock.nsecsElapsed();
        return PcscBackend::disconnect(handle, disposition);
    }
    quint32 beginTransaction(Handle handle) override
    {
        ++otherCalls;
        return PcscBackend::beginTransaction(handle);
    }
    quint32 endTransaction(Handle handle, quint32 disposition) override
    {
        ++otherCalls;
        return PcscBackend::endTransaction(handle, disposition);
    }
    quint32 listReaders(QStringList &readers) override
    {
        if (!m_looking)
            ++otherCalls;
        return PcscBackend::listReaders(readers);
    }
    // The reader monitoring's looks, every half second, apart.
    quint32 snapshot(Snapshot &readers) override
    {
        ++monitoringLooks;
        m_looking = true;
        const quint32 result = PcscBackend::snapshot(readers);
        m_looking = false;
        return result;
    }

    void clearCommands()
    {
        commands.clear();
        sentNs.clear();
    }

    QList<QByteArray> commands;
    // When each of commands went, in nanoseconds on one clock.
    QList<qint64> sentNs;
    // When the latest disconnect went, on that clock.
    qint64 disconnectedNs = 0;
    int otherCalls = 0;
    int monitoringLooks = 0;
    bool markReconnects = false;

private:
    void note(const QByteArray &command)
    {
        commands << command;
        sentNs << m_clock.nsecsElapsed();
    }

    QElapsedTimer m_clock;
    bool m_looking = false;
};
