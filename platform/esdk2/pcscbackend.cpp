/*
 * Carries each CardBackend call to pcsc-lite and turns its answers into the kit's numbering:
 * results through toKitResult, protocols both ways, and card states from bits to one value. Reader
 * looks run on the m_looks context under its mutex. Connections are made on m_cards, whose mutex
 * guards only the context itself, so connecting never holds it. When pcscd has gone away, the
 * context the failure came from is released and made again on next use, and listing and connecting
 * are retried once. The protocol of each open handle is kept in m_protocols so that transmit can
 * pick the matching send header.
 */
#include "platform/esdk2/pcscbackend.h"

#include <PCSC/winscard.h>
#include <vector>

// This file speaks pcsc-lite's numbering and hands the kit's numbering back.
// The kit's values are those of the Windows PC/SC interface.

namespace ESDK2 {

namespace {

const quint32 kitSuccess = 0;
const quint32 kitUnknownError = 0x80100014;
const quint32 kitProtocolT0 = 0x1;
const quint32 kitProtocolT1 = 0x2;
const quint32 kitProtocolRaw = 0x10000;
const quint32 kitProtocolDefault = 0x80000000;

// pcsc-lite's results 0x80100001 to 0x8010001E and 0x80100065 to 0x80100069
// carry the kit's values; anything else becomes an unknown error.
quint32 toKitResult(LONG result)
{
    const quint32 value = quint32(result);
    if (result == SCARD_S_SUCCESS)
        return kitSuccess;
    // Example: 0x80100009 passes through as it is, while 0x80100050 becomes kitUnknownError.
    if ((value >= 0x80100001 && value <= 0x8010001E)
        || (value >= 0x80100065 && value <= 0x80100069))
        return value;
    // Having no reader at all counts as success, so listReaders and snapshot then hand back empty
    // lists.
    if (result == SCARD_E_NO_READERS_AVAILABLE)
        return kitSuccess;
    return kitUnknownError;
}

DWORD toPcscProtocols(quint32 kitProtocols)
{
    // The default bit asks for T0 or T1 whatever else is set: 0x80000002 gives both, not just T1.
    if (kitProtocols & kitProtocolDefault)
        return SCARD_PROTOCOL_T0 | SCARD_PROTOCOL_T1;
    DWORD protocols = 0;
    if (kitProtocols & kitProtocolT0)
        protocols |= SCARD_PROTOCOL_T0;
    if (kitProtocols & kitProtocolT1)
        protocols |= SCARD_PROTOCOL_T1;
    if (kitProtocols & kitProtocolRaw)
        protocols |= SCARD_PROTOCOL_RAW;
    return protocols;
}

quint32 toKitProtocol(DWORD protocol)
{
    switch (protocol) {
    case SCARD_PROTOCOL_T0:
        return kitProtocolT0;
    case SCARD_PROTOCOL_T1:
        return kitProtocolT1;
    case SCARD_PROTOCOL_RAW:
        return kitProtocolRaw;
    default:
        return 0;
    }
}

// pcsc-lite reports the card state as bits; the kit as one value from
// unknown (0) to specific (6).
quint32 toKitCardState(DWORD state)
{
    // Each set bit replaces the value found before it, so the highest bit in this order wins:
    // PRESENT and POWERED give 4, and no bit gives 0.
    const DWORD bits[] = { SCARD_ABSENT, SCARD_PRESENT, SCARD_SWALLOWED, SCARD_POWERED,
        SCARD_NEGOTIABLE, SCARD_SPECIFIC };
    quint32 kitState = 0;
    for (quint32 i = 0; i < 6; ++i)
        if (state & bits[i])
            kitState = i + 1;
    return kitState;
}

const SCARD_IO_REQUEST *sendPci(quint32 kitProtocol)
{
    if (kitProtocol == kitProtocolT0)
        return SCARD_PCI_T0;
    if (kitProtocol == kitProtocolT1)
        return SCARD_PCI_T1;
    // Raw, and any handle with no recorded protocol (0), use the raw header.
    return SCARD_PCI_RAW;
}

bool serviceGone(LONG result)
{
    // The results that make dropContextOn release a context.
    return result == SCARD_E_NO_SERVICE || result == SCARD_E_SERVICE_STOPPED
        || result == SCARD_E_INVALID_HANDLE;
}

} // namespace

PcscBackend::PcscBackend() = default;

PcscBackend::~PcscBackend()
{
    // Open connections are left with the card as it is, then each established context is released,
    // m_looks first.
    for (auto it = m_protocols.cbegin(); it != m_protocols.cend(); ++it)
        SCardDisconnect(SCARDHANDLE(it.key()), SCARD_LEAVE_CARD);
    for (Context *context : { &m_looks, &m_cards })
        if (context->established)
            SCardReleaseContext(SCARDCONTEXT(context->handle));
}

long PcscBackend::ensureContext(Context &context)
{
    if (context.established)
        return SCARD_S_SUCCESS;
    SCARDCONTEXT handle = 0;
    // On failure, established stays false, so the next call tries again.
    const LONG result = SCardEstablishContext(SCARD_SCOPE_SYSTEM, nullptr, nullptr, &handle);
    if (result == SCARD_S_SUCCESS) {
        context.handle = qintptr(handle);
        context.established = true;
    }
    return result;
}

// A restarted pcscd no longer knows our context: let the next call make a new one.
bool PcscBackend::dropContextOn(Context &context, long result)
{
    if (!context.established || !serviceGone(result))
        return false;
    SCardReleaseContext(SCARDCONTEXT(context.handle));
    context.established = false;
    return true;
}

quint32 PcscBackend::listReaders(QStringList &readers)
{
    QMutexLocker lock(&m_looks.mutex);
    return listReadersLocked(readers);
}

quint32 PcscBackend::listReadersLocked(QStringList &readers)
{
    readers.clear();
    LONG result = ensureContext(m_looks);
    // At most two tries, and only a service that went away earns the second: its context is
    // released and made again before the retry.
    for (int attempt = 0; attempt < 2 && result == SCARD_S_SUCCESS; ++attempt) {
        const SCARDCONTEXT context = SCARDCONTEXT(m_looks.handle);
        DWORD length = 0;
        result = SCardListReaders(context, nullptr, nullptr, &length);
        // One zero byte more than pcsc-lite asked for, so the list walk below ends even when the
        // reported length is 0.
        std::vector<char> names(length + 1, 0);
        if (result == SCARD_S_SUCCESS)
            result = SCardListReaders(context, nullptr, names.data(), &length);
        if (result == SCARD_S_SUCCESS) {
            // The list holds names that each end in a zero byte, with an empty name after the last
            // one.
            for (const char *name = names.data(); *name; name += qstrlen(name) + 1)
                readers << QString::fromUtf8(name);
            break;
        }
        if (!serviceGone(result))
            break;
        dropContextOn(m_looks, result);
        result = ensureContext(m_looks);
    }
    return toKitResult(result);
}

// Needs m_looks locked and its context made; readerState and snapshot take care of both.
quint32 PcscBackend::readerStates(const QStringList &names, Snapshot &readers)
{
    if (names.isEmpty())
        return kitSuccess;
    std::vector<QByteArray> utf8Names;
    std::vector<SCARD_READERSTATE> states(size_t(names.size()));
    for (const QString &name : names)
        utf8Names.push_back(name.toUtf8());
    for (size_t i = 0; i < states.size(); ++i) {
        states[i] = SCARD_READERSTATE();
        states[i].szReader = utf8Names[i].constData();
        // UNAWARE together with a timeout of 0 makes pcsc-lite report the present state at once
        // instead of waiting for a change.
        states[i].dwCurrentState = SCARD_STATE_UNAWARE;
    }
    const LONG result = SCardGetStatusChange(
        SCARDCONTEXT(m_looks.handle), 0, states.data(), DWORD(states.size()));
    // A timeout is not taken as a failure.
    if (result != SCARD_S_SUCCESS && result != SCARD_E_TIMEOUT) {
        dropContextOn(m_looks, result);
        return toKitResult(result);
    }
    for (size_t i = 0; i < states.size(); ++i) {
        // Readers that pcsc-lite does not know or ignores are left out, and readerState then gets
        // a default state for them.
        if (states[i].dwEventState & (SCARD_STATE_UNKNOWN | SCARD_STATE_IGNORE))
            continue;
        ReaderState state;
        state.cardPresent = states[i].dwEventState & SCARD_STATE_PRESENT;
        // An ATR is kept only for a present card, clipped to MAX_ATR_SIZE bytes.
        if (state.cardPresent)
            state.atr = QByteArray(reinterpret_cast<const char *>(states[i].rgbAtr),
                int(qMin<DWORD>(states[i].cbAtr, MAX_ATR_SIZE)));
        readers.insert(names[int(i)], state);
    }
    return kitSuccess;
}

quint32 PcscBackend::readerState(const QString &reader, ReaderState &state)
{
    QMutexLocker lock(&m_looks.mutex);
    state = ReaderState();
    // Any failure to make the context is reported as no service, not as the result pcsc-lite gave.
    if (ensureContext(m_looks) != SCARD_S_SUCCESS)
        return toKitResult(SCARD_E_NO_SERVICE);
    Snapshot readers;
    const quint32 result = readerStates({ reader }, readers);
    state = readers.value(reader);
    return result;
}

quint32 PcscBackend::snapshot(Snapshot &readers)
{
    QMutexLocker lock(&m_looks.mutex);
    readers.clear();
    QStringList names;
    const quint32 result = listReadersLocked(names);
    if (result != kitSuccess)
        return result;
    return readerStates(names, readers);
}

// The context's mutex is not held while pcsc-lite connects: that may wait
// for the reader. The looks at the readers do not renew this context: one
// that a restarted pcscd no longer knows is made anew here, and the connect
// tried again.
quint32 PcscBackend::connect(const QString &reader, quint32 shareMode, quint32 protocols,
    Handle &handle, quint32 &activeProtocol)
{
    handle = 0;
    activeProtocol = 0;
    SCARDHANDLE card = 0;
    DWORD protocol = 0;
    LONG result = SCARD_S_SUCCESS;
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCARDCONTEXT context = 0;
        {
            QMutexLocker lock(&m_cards.mutex);
            result = ensureContext(m_cards);
            context = SCARDCONTEXT(m_cards.handle);
        }
        if (result == SCARD_S_SUCCESS)
            result = SCardConnect(context, reader.toUtf8().constData(), shareMode,
                toPcscProtocols(protocols), &card, &protocol);
        // A second try happens only when this failure released the context the connect used; any
        // other failure, or a second failure, ends the loop here.
        if (result == SCARD_S_SUCCESS || !dropCardsContextOn(qintptr(context), result))
            break;
    }
    if (result != SCARD_S_SUCCESS)
        return toKitResult(result);
    handle = Handle(card);
    activeProtocol = toKitProtocol(protocol);
    QMutexLocker lock(&m_protocolsMutex);
    // Recorded so that transmit can choose the send header for this handle.
    m_protocols.insert(handle, activeProtocol);
    return kitSuccess;
}

// Only the context the failed call was made on: another thread may have
// made a new one meanwhile.
bool PcscBackend::dropCardsContextOn(qintptr context, long result)
{
    QMutexLocker lock(&m_cards.mutex);
    if (m_cards.handle != context || !dropContextOn(m_cards, result))
        return false;
    // The connections of the context went with it.
    QMutexLocker protocolsLock(&m_protocolsMutex);
    // Every recorded handle was on the released context, so no entry stays valid.
    m_protocols.clear();
    return true;
}

quint32 PcscBackend::protocolOf(Handle handle)
{
    QMutexLocker lock(&m_protocolsMutex);
    return m_protocols.value(handle);
}

quint32 PcscBackend::reconnect(Handle handle, quint32 shareMode, quint32 protocols,
    quint32 initialization, quint32 &activeProtocol)
{
    DWORD protocol = 0;
    const LONG result = SCardReconnect(
        SCARDHANDLE(handle), shareMode, toPcscProtocols(protocols), initialization, &protocol);
    activeProtocol = toKitProtocol(protocol);
    // The recorded protocol changes only when the reconnect succeeds.
    if (result == SCARD_S_SUCCESS) {
        QMutexLocker lock(&m_protocolsMutex);
        m_protocols.insert(handle, activeProtocol);
    }
    return toKitResult(result);
}

quint32 PcscBackend::disconnect(Handle handle, quint32 disposition)
{
    {
        QMutexLocker lock(&m_protocolsMutex);
        // Forgotten before the call, so the entry goes even when the disconnect fails.
        m_protocols.remove(handle);
    }
    return toKitResult(SCardDisconnect(SCARDHANDLE(handle), disposition));
}

quint32 PcscBackend::beginTransaction(Handle handle)
{
    return toKitResult(SCardBeginTransaction(SCARDHANDLE(handle)));
}

quint32 PcscBackend::endTransaction(Handle handle, quint32 disposition)
{
    return toKitResult(SCardEndTransaction(SCARDHANDLE(handle), disposition));
}

quint32 PcscBackend::transmit(Handle handle, const QByteArray &command, QByteArray &response)
{
    // Room for the largest extended answer. It is cut to the received length afterwards, or to
    // nothing on failure.
    response.resize(MAX_BUFFER_SIZE_EXTENDED);
    DWORD length = DWORD(response.size());
    const LONG result = SCardTransmit(SCARDHANDLE(handle), sendPci(protocolOf(handle)),
        reinterpret_cast<const BYTE *>(command.constData()), DWORD(command.size()), nullptr,
        reinterpret_cast<BYTE *>(response.data()), &length);
    response.resize(result == SCARD_S_SUCCESS ? int(length) : 0);
    return toKitResult(result);
}

quint32 PcscBackend::control(
    Handle handle, quint32 controlCode, const QByteArray &input, QByteArray &output)
{
    output.resize(MAX_BUFFER_SIZE_EXTENDED);
    // Unlike in transmit, the received length starts at 0. The output is cut to the received
    // length, or emptied on failure.
    DWORD length = 0;
    const LONG result = SCardControl(SCARDHANDLE(handle), controlCode, input.constData(),
        DWORD(input.size()), output.data(), DWORD(output.size()), &length);
    output.resize(result == SCARD_S_SUCCESS ? int(length) : 0);
    return toKitResult(result);
}

quint32 PcscBackend::status(Handle handle, quint32 &state, quint32 &protocol)
{
    DWORD cardState = 0;
    DWORD cardProtocol = 0;
    DWORD nameLength = 0;
    BYTE atr[MAX_ATR_SIZE];
    DWORD atrLength = sizeof(atr);
    // The ATR is read but dropped. Only state and protocol are handed back, and both are 0 on
    // failure.
    const LONG result = SCardStatus(
        SCARDHANDLE(handle), nullptr, &nameLength, &cardState, &cardProtocol, atr, &atrLength);
    state = result == SCARD_S_SUCCESS ? toKitCardState(cardState) : 0;
    protocol = result == SCARD_S_SUCCESS ? toKitProtocol(cardProtocol) : 0;
    return toKitResult(result);
}

int PcscBackend::pollInterval() const
{
    return 500;
}

bool PcscBackend::callsWaitForTheCard() const
{
    // True makes PCSCCard hand every card call over to the CardCaller's thread.
    return true;
}

} // namespace ESDK2
