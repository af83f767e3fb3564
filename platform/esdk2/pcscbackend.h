#pragma once

#include "platform/esdk2/cardbackend.h"

#include <QHash>

namespace ESDK2 {

// The kit's services over pcsc-lite and the pcscd daemon. The pcsc-lite
// headers stay inside the one source file: their macros carry the same names
// as the keys of ESDK2::WinsCard.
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

private:
    long ensureContext();
    void dropContextOn(long result);
    quint32 readerStates(const QStringList &names, Snapshot &readers);

    qintptr m_context = 0;
    bool m_hasContext = false;
    QHash<Handle, quint32> m_protocols;
};

} // namespace ESDK2
