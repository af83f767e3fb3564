#pragma once

#include "platform/esdk2/cardbackend.h"

#include <QHash>
#include <QList>
#include <functional>

class Acos3Card;

namespace ESDK2 {

// Readers and cards held in memory, for tests: readers come and go, cards are
// inserted and pulled, and every command sent to a card is counted. A
// transaction holds its card for its connection alone: a command or a
// transaction of another connection meanwhile is refused as a sharing
// violation, where pcsc-lite would wait.
class FakeBackend : public CardBackend
{
public:
    explicit FakeBackend(int pollInterval = 10);

    void addReader(const QString &reader);
    void removeReader(const QString &reader);
    // An ACOS3 card model; the caller may keep it to look at the card afterwards.
    void insertCard(const QString &reader, std::shared_ptr<Acos3Card> card);
    // A card with that answer to reset that knows no command.
    void insertCard(const QString &reader, const QByteArray &atr);
    void removeCard(const QString &reader);

    int commandCount() const;
    // Connections opened and not yet closed.
    int connectionCount() const;
    QList<QByteArray> commands() const;
    void clearCommands();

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
    struct Card
    {
        QByteArray atr;
        std::function<QByteArray(const QByteArray &)> transmit;
        std::function<void()> reset;
    };
    struct Connection
    {
        QString reader;
        std::shared_ptr<Card> card;
    };

    void insert(const QString &reader, std::shared_ptr<Card> card);
    quint32 check(Handle handle, std::shared_ptr<Card> *card = nullptr) const;
    bool heldByAnother(Handle handle) const;
    void applyDisposition(const Connection &connection, quint32 disposition);

    QStringList m_readers;
    QHash<QString, std::shared_ptr<Card>> m_cards;
    QHash<Handle, Connection> m_connections;
    // The connection whose transaction holds each reader's card.
    QHash<QString, Handle> m_transactions;
    Handle m_nextHandle = 1;
    QList<QByteArray> m_commands;
    int m_pollInterval;
};

} // namespace ESDK2
