#pragma once

#include "platform/esdk2/cardbackend.h"

#include <QHash>
#include <QMutex>

namespace ESDK2 {

// The kit's services over pcsc-lite and the pcscd daemon. The pcsc-lite
// headers stay inside the one source file: their macros carry the same names
// as the keys of ESDK2::WinsCard.
//
// Looks at the readers and card connections go through PC/SC contexts of
// their own: pcsc-lite holds every call on a context behind the one in
// progress, and a command may wait long for its card. Calls come from
// several threads.
class PcscBackend : public CardBackend
{
public:
    PcscBackend();
    ~PcscBackend() override;

    quint32 listReaders(QStringList &readers) override;
    quint32 readerState(const QString &reader, ReaderState &state) override;
    quint32 snapshot(Snapshot &readers) override;
    quint32 connect(const QString &reader, quint32 shareMode, quint32 protocols, Handle &handle,
        quint32 &activeProtocol) override;
    quint32 reconnect(Handle handle, quint32 shareMode, quint32 protocols, quint32 initialization,
        quint32 &activeProtocol) override;
    quint32 disconnect(Handle handle, quint32 disposition) override;
    quint32 beginTransaction(Handle handle) override;
    quint32 endTransaction(Handle handle, quint32 disposition) override;
    quint32 transmit(Handle handle, const QByteArray &command, QByteArray &response) override;
    quint32 control(
        Handle handle, quint32 controlCode, const QByteArray &input, QByteArray &output) override;
    quint32 status(Handle handle, quint32 &state, quint32 &protocol) override;
    int pollInterval() const override;
    bool callsWaitForTheCard() const override;

private:
    struct Context
    {
        QMutex mutex;
        qintptr handle = 0;
        bool established = false;
    };

    // Both with the context's mutex held.
    static long ensureContext(Context &context);
    static bool dropContextOn(Context &context, long result);
    // True when the failure on that context made it go.
    bool dropCardsContextOn(qintptr context, long result);
    quint32 listReadersLocked(QStringList &readers);
    quint32 readerStates(const QStringList &names, Snapshot &readers);
    quint32 protocolOf(Handle handle);

    Context m_looks;
    Context m_cards;
    QMutex m_protocolsMutex;
    QHash<Handle, quint32> m_protocols;
};

} // namespace ESDK2
