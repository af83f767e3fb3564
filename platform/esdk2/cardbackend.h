#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>

namespace ESDK2 {

// The PC/SC services the kit's objects are built on. Results are the kit's own
// result codes (ESDK2::WinsCard::EErrorCode values, 0 for success); share
// modes, protocols and dispositions use the kit's numbering as well.
class CardBackend
{
public:
    struct ReaderState
    {
        bool cardPresent = false;
        QByteArray atr;

        bool operator==(const ReaderState &other) const
        {
            return cardPresent == other.cardPresent && atr == other.atr;
        }
    };
    using Snapshot = QMap<QString, ReaderState>;
    using Handle = qintptr;

    virtual ~CardBackend();

    virtual quint32 listReaders(QStringList &readers) = 0;
    virtual quint32 readerState(const QString &reader, ReaderState &state) = 0;
    // Every reader with its card state, as one consistent look.
    virtual quint32 snapshot(Snapshot &readers) = 0;

    virtual quint32 connect(const QString &reader, quint32 shareMode, quint32 protocols,
        Handle &handle, quint32 &activeProtocol)
        = 0;
    virtual quint32 reconnect(Handle handle, quint32 shareMode, quint32 protocols,
        quint32 initialization, quint32 &activeProtocol)
        = 0;
    virtual quint32 disconnect(Handle handle, quint32 disposition) = 0;
    virtual quint32 beginTransaction(Handle handle) = 0;
    virtual quint32 endTransaction(Handle handle, quint32 disposition) = 0;
    virtual quint32 transmit(Handle handle, const QByteArray &command, QByteArray &response) = 0;
    virtual quint32 control(
        Handle handle, quint32 controlCode, const QByteArray &input, QByteArray &output)
        = 0;
    virtual quint32 status(Handle handle, quint32 &state, quint32 &protocol) = 0;

    // How often the monitoring object looks at the readers, in milliseconds.
    virtual int pollInterval() const = 0;
    // Whether a call on a card connection may wait for the card itself; such
    // calls are made on a thread of their own (ESDK2::CardCaller), and the
    // backend then takes calls from several threads. An in-memory backend
    // answers at once.
    virtual bool callsWaitForTheCard() const;

    // The backend every kit object uses; the pcsc-lite one unless another was
    // installed (tests install the in-memory one).
    static std::shared_ptr<CardBackend> current();
    static void install(std::shared_ptr<CardBackend> backend);
};

} // namespace ESDK2
