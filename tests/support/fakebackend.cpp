#include "fakebackend.h"

#include "acos3card.h"
#include "platform/esdk2/winscard.h"

namespace ESDK2 {

FakeBackend::FakeBackend(int pollInterval) : m_pollInterval(pollInterval) { }

void FakeBackend::addReader(const QString &reader)
{
    if (!m_readers.contains(reader))
        m_readers << reader;
}

void FakeBackend::removeReader(const QString &reader)
{
    m_readers.removeAll(reader);
    m_cards.remove(reader);
    m_transactions.remove(reader);
}

void FakeBackend::insertCard(const QString &reader, std::shared_ptr<Acos3Card> card)
{
    auto fake = std::make_shared<Card>();
    fake->atr = card->atr();
    fake->transmit = [card](const QByteArray &command) { return card->transmit(command); };
    fake->reset = [card] { card->reset(); };
    insert(reader, fake);
}

void FakeBackend::insertCard(const QString &reader, const QByteArray &atr)
{
    auto fake = std::make_shared<Card>();
    fake->atr = atr;
    fake->transmit = [](const QByteArray &) { return QByteArray::fromHex("6E00"); };
    fake->reset = [] {};
    insert(reader, fake);
}

void FakeBackend::insert(const QString &reader, std::shared_ptr<Card> card)
{
    card->reset();
    m_cards.insert(reader, card);
}

void FakeBackend::removeCard(const QString &reader)
{
    m_cards.remove(reader);
    m_transactions.remove(reader);
}

int FakeBackend::commandCount() const
{
    return m_commands.size();
}

QList<QByteArray> FakeBackend::commands() const
{
    return m_commands;
}

int FakeBackend::connectionCount() const
{
    return m_connections.size();
}

void FakeBackend::clearCommands()
{
    m_commands.clear();
}

quint32 FakeBackend::listReaders(QStringList &readers)
{
    readers = m_readers;
    return WinsCard::SCARD_S_SUCCESS;
}

quint32 FakeBackend::readerState(const QString &reader, ReaderState &state)
{
    state = ReaderState();
    if (!m_readers.contains(reader))
        return WinsCard::SCARD_E_UNKNOWN_READER;
    if (auto card = m_cards.value(reader)) {
        state.cardPresent = true;
        state.atr = card->atr;
    }
    return WinsCard::SCARD_S_SUCCESS;
}

quint32 FakeBackend::snapshot(Snapshot &readers)
{
    readers.clear();
    for (const QString &reader : qAsConst(m_readers))
        readerState(reader, readers[reader]);
    return WinsCard::SCARD_S_SUCCESS;
}

quint32 FakeBackend::connect(
    const QString &reader, quint32, quint32, Handle &handle, quint32 &activeProtocol)
{
    handle = 0;
    activeProtocol = 0;
    if (!m_readers.contains(reader))
        return WinsCard::SCARD_E_UNKNOWN_READER;
    auto card = m_cards.value(reader);
    if (!card)
        return WinsCard::SCARD_E_NO_SMARTCARD;
    handle = m_nextHandle++;
    m_connections.insert(handle, { reader, card });
    activeProtocol = WinsCard::SCARD_PROTOCOL_T0;
    return WinsCard::SCARD_S_SUCCESS;
}

quint32 FakeBackend::check(Handle handle, std::shared_ptr<Card> *card) const
{
    if (!m_connections.contains(handle))
        return WinsCard::SCARD_E_INVALID_HANDLE;
    const Connection connection = m_connections.value(handle);
    if (!m_readers.contains(connection.reader))
        return WinsCard::SCARD_E_READER_UNAVAILABLE;
    if (m_cards.value(connection.reader) != connection.card)
        return WinsCard::SCARD_W_REMOVED_CARD;
    if (card)
        *card = connection.card;
    return WinsCard::SCARD_S_SUCCESS;
}

bool FakeBackend::heldByAnother(Handle handle) const
{
    const Handle holder = m_transactions.value(m_connections.value(handle).reader);
    return holder != 0 && holder != handle;
}

void FakeBackend::applyDisposition(const Connection &connection, quint32 disposition)
{
    if (disposition != WinsCard::SCARD_LEAVE_CARD
        && m_cards.value(connection.reader) == connection.card)
        connection.card->reset();
}

quint32 FakeBackend::reconnect(
    Handle handle, quint32, quint32, quint32 initialization, quint32 &activeProtocol)
{
    activeProtocol = 0;
    const quint32 result = check(handle);
    if (result != WinsCard::SCARD_S_SUCCESS)
        return result;
    applyDisposition(m_connections.value(handle), initialization);
    activeProtocol = WinsCard::SCARD_PROTOCOL_T0;
    return result;
}

quint32 FakeBackend::disconnect(Handle handle, quint32 disposition)
{
    if (!m_connections.contains(handle))
        return WinsCard::SCARD_E_INVALID_HANDLE;
    const Connection connection = m_connections.take(handle);
    if (m_transactions.value(connection.reader) == handle)
        m_transactions.remove(connection.reader);
    applyDisposition(connection, disposition);
    return WinsCard::SCARD_S_SUCCESS;
}

quint32 FakeBackend::beginTransaction(Handle handle)
{
    const quint32 result = check(handle);
    if (result != WinsCard::SCARD_S_SUCCESS)
        return result;
    if (heldByAnother(handle))
        return WinsCard::SCARD_E_SHARING_VIOLATION;
    m_transactions.insert(m_connections.value(handle).reader, handle);
    return result;
}

quint32 FakeBackend::endTransaction(Handle handle, quint32 disposition)
{
    const quint32 result = check(handle);
    if (result != WinsCard::SCARD_S_SUCCESS)
        return result;
    if (m_transactions.value(m_connections.value(handle).reader) != handle)
        return WinsCard::SCARD_E_NOT_TRANSACTED;
    m_transactions.remove(m_connections.value(handle).reader);
    applyDisposition(m_connections.value(handle), disposition);
    return result;
}

quint32 FakeBackend::transmit(Handle handle, const QByteArray &command, QByteArray &response)
{
    response.clear();
    std::shared_ptr<Card> card;
    const quint32 result = check(handle, &card);
    if (result != WinsCard::SCARD_S_SUCCESS)
        return result;
    if (heldByAnother(handle))
        return WinsCard::SCARD_E_SHARING_VIOLATION;
    m_commands << command;
    response = card->transmit(command);
    return result;
}

quint32 FakeBackend::control(Handle handle, quint32, const QByteArray &, QByteArray &output)
{
    output.clear();
    const quint32 result = check(handle);
    return result == WinsCard::SCARD_S_SUCCESS ? quint32(WinsCard::SCARD_E_READER_UNSUPPORTED)
                                               : result;
}

quint32 FakeBackend::status(Handle handle, quint32 &state, quint32 &protocol)
{
    const quint32 result = check(handle);
    const bool connected = result == WinsCard::SCARD_S_SUCCESS;
    state = connected ? quint32(WinsCard::SCARD_SPECIFIC) : 0;
    protocol = connected ? quint32(WinsCard::SCARD_PROTOCOL_T0) : 0;
    return result;
}

int FakeBackend::pollInterval() const
{
    return m_pollInterval;
}

} // namespace ESDK2
