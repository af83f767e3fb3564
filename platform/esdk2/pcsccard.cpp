/*
 * Gives one card connection its kit interface over CardBackend. The settings and state live here,
 * and every call that reaches the card goes through onCard to the CardCaller, so a call that waits
 * on the card leaves this thread's events running. Failures are not returned but emitted through
 * exception. m_response is emptied for PC/SC errors but kept for a card's status-word error.
 * Transactions nest and are opened with PC/SC only before the first command that needs one. The
 * remembered selected file is kept only while such a transaction is open.
 */
#include "platform/esdk2/pcsccard.h"

#include "platform/esdk2/statuswords.h"

#include <QThread>

using ESDK2::WinsCard;

namespace {

// Sent by exchange, with one length byte appended, when an answer's first status byte is 0x61.
const quint8 getResponse[] = { 0x80, 0xC0, 0x00, 0x00 };
// How long a reader may still show a card that went with a command.
const int removalSettleMs = 500;
// The pause between looks, so cardStillInReader looks up to 26 times over about 500 ms before
// deciding the card is still there.
const int removalLookMs = 20;

// The last two bytes, high byte first: an answer ending 0x90 0x00 gives 0x9000, and fewer than two
// bytes give 0.
quint16 statusWordOf(const QByteArray &answer)
{
    if (answer.size() < 2)
        return 0;
    return quint16((quint8(answer[answer.size() - 2]) << 8) | quint8(answer[answer.size() - 1]));
}

} // namespace

PCSCCard::PCSCCard(QObject *parent) : QObject(parent)
{
    // Lets users see when a card call has been out for CardCaller::silenceMs, and when it comes
    // back.
    connect(&m_caller, &ESDK2::CardCaller::silenceChanged, this, &PCSCCard::cardSilent);
}

PCSCCard::~PCSCCard()
{
    // Made straight on this thread, not through the caller, with the disposition set last.
    if (m_connected)
        backend().disconnect(m_handle, m_disposition);
}

ESDK2::CardBackend &PCSCCard::backend()
{
    // Fetched on first use and kept for the object's life.
    if (!m_backend)
        m_backend = ESDK2::CardBackend::current();
    return *m_backend;
}

quint32 PCSCCard::onCard(const std::function<quint32(ESDK2::CardBackend &)> &work)
{
    ESDK2::CardBackend &cards = backend();
    // The backend decides whether the call goes to the caller's thread. The lambda holds
    // references, which is fine because call returns only once the work has ended.
    return m_caller.call([&cards, &work] { return work(cards); }, cards.callsWaitForTheCard());
}

void PCSCCard::runSequence(const std::function<void()> &steps)
{
    m_caller.runSequence(steps, backend().callsWaitForTheCard());
}

void PCSCCard::tell(const std::function<void()> &what)
{
    m_caller.tell(what);
}

bool PCSCCard::cardWorkAllowed(const QString &what)
{
    // Once the program is quitting, new card work is refused with a cancel error instead of being
    // started.
    if (!m_caller.isLeaving())
        return true;
    fail(WinsCard::SCARD_E_SYSTEM_CANCELLED, what);
    return false;
}

QString PCSCCard::source() const
{
    return QStringLiteral("ESDK2.PCSCCard");
}

// Does nothing here; it is called wherever the connection, or what was read from the card, may
// have changed.
void PCSCCard::connectionChanged() { }

uint PCSCCard::ConnectionDisconnectDisposition() const
{
    return m_disposition;
}

uint PCSCCard::ConnectionPreferredProtocols() const
{
    return m_protocols;
}

QString PCSCCard::ConnectionReader() const
{
    return m_reader;
}

uint PCSCCard::ConnectionShareMode() const
{
    return m_shareMode;
}

QByteArray PCSCCard::ATR() const
{
    // Read once per connection and cached, with the look made on this thread. Until a backend has
    // been fetched, nothing is looked up.
    if (m_connected && !m_atrKnown && m_backend) {
        ESDK2::CardBackend::ReaderState state;
        m_backend->readerState(m_reader, state);
        m_atr = state.atr;
        m_atrKnown = true;
    }
    return m_atr;
}

uint PCSCCard::CardContext() const
{
    return uint(m_handle);
}

uint PCSCCard::PCSCContext() const
{
    return 0;
}

QByteArray PCSCCard::Response() const
{
    return m_response;
}

uint PCSCCard::StatusWord() const
{
    return statusWordOf(m_response);
}

void PCSCCard::fail(quint32 code, const QString &what)
{
    m_response.clear();
    // code is the kit's result, and the message adds its key name from WinsCard.
    emit exception(int(code), source(), what + QStringLiteral(": ") + WinsCard::errorCodeName(code),
        QString());
}

// A card that went in the middle of a command may still be shown in its
// reader for a moment; the look is made where the card's calls are made.
bool PCSCCard::cardStillInReader()
{
    const QString reader = m_reader;
    return onCard([&reader](ESDK2::CardBackend &cards) {
        // Gives false only when the reader answers and shows no card. A failed look counts as the
        // card still being there until time runs out.
        for (int waited = 0;; waited += removalLookMs) {
            ESDK2::CardBackend::ReaderState state;
            if (cards.readerState(reader, state) == WinsCard::SCARD_S_SUCCESS && !state.cardPresent)
                return quint32(false);
            if (waited >= removalSettleMs)
                return quint32(true);
            QThread::msleep(removalLookMs);
        }
    });
}

void PCSCCard::failUnanswered(quint32 code, const QString &what)
{
    // Results that already say the card went need no look. Any other failure, or an answer shorter
    // than two bytes, is checked against the reader.
    const bool gone = code == WinsCard::SCARD_W_REMOVED_CARD
        || code == WinsCard::SCARD_E_NO_SMARTCARD || !cardStillInReader();
    fail(gone ? WinsCard::SCARD_W_REMOVED_CARD : WinsCard::SCARD_W_UNRESPONSIVE_CARD, what);
}

void PCSCCard::failOnCard(const QString &what)
{
    const quint16 word = statusWordOf(m_response);
    // The card's status word is the code, and m_response keeps the answer for the caller to read.
    emit exception(int(word), source(),
        what + QStringLiteral(": ") + ESDK2::StatusWords::describe(word), QString());
}

void PCSCCard::failUnsupported(const QString &what)
{
    m_response.clear();
    emit exception(int(WinsCard::SCARD_E_READER_UNSUPPORTED), source(),
        what + QStringLiteral(": not available in this kit"), QString());
}

bool PCSCCard::requireConnection(const QString &what)
{
    if (m_connected)
        return true;
    fail(WinsCard::SCARD_E_INVALID_HANDLE, what);
    return false;
}

// The reader drivers of pcsc-lite pick the card type themselves, so there is
// no reader mode to switch.
void PCSCCard::AdjustReaderMode() { }

void PCSCCard::AdjustReaderModeForACSReader(ESDK2::WinsCard::ECardTypes)
{
    failUnsupported(QStringLiteral("AdjustReaderModeForACSReader"));
}

void PCSCCard::Connect()
{
    if (m_connected || !cardWorkAllowed(QStringLiteral("Connect")))
        return;
    // Copied before the hand-over, because the nested event loop of the wait may run setters that
    // change the members.
    const QString reader = m_reader;
    const uint shareMode = m_shareMode;
    const uint protocols = m_protocols;
    quint32 protocol = 0;
    ESDK2::CardBackend::Handle handle = 0;
    const quint32 result = onCard([&](ESDK2::CardBackend &cards) {
        return cards.connect(reader, shareMode, protocols, handle, protocol);
    });
    // Taken even on failure, where the backend has set it to 0.
    m_handle = handle;
    if (result != WinsCard::SCARD_S_SUCCESS) {
        fail(result, QStringLiteral("Connect"));
        return;
    }
    m_connected = true;
    m_transactionDepth = 0;
    m_transactionOpen = false;
    m_selectedFile = 0;
    m_atrKnown = false;
    connectionChanged();
}

void PCSCCard::Disconnect()
{
    if (!m_connected)
        return;
    // All connection state is cleared before the call, so this object counts as disconnected even
    // when the backend reports a failure.
    m_connected = false;
    m_transactionDepth = 0;
    m_transactionOpen = false;
    m_selectedFile = 0;
    m_atr.clear();
    m_atrKnown = false;
    connectionChanged();
    const ESDK2::CardBackend::Handle handle = m_handle;
    const uint disposition = m_disposition;
    m_handle = 0;
    const quint32 result = onCard(
        [&](ESDK2::CardBackend &cards) { return cards.disconnect(handle, disposition); });
    if (result != WinsCard::SCARD_S_SUCCESS)
        fail(result, QStringLiteral("Disconnect"));
}

// Transactions nest. PC/SC hears of the outermost one only, and only once a
// command is about to go to the card: a pair that sends nothing costs nothing.
void PCSCCard::BeginTransaction()
{
    if (requireConnection(QStringLiteral("BeginTransaction")))
        ++m_transactionDepth;
}

void PCSCCard::EndTransaction()
{
    if (!requireConnection(QStringLiteral("EndTransaction")))
        return;
    // An end with no begin is an error and changes nothing.
    if (m_transactionDepth == 0) {
        fail(WinsCard::SCARD_E_NOT_TRANSACTED, QStringLiteral("EndTransaction"));
        return;
    }
    // Inner ends, and outermost ends of a transaction never opened with PC/SC, only count down.
    if (--m_transactionDepth > 0 || !m_transactionOpen)
        return;
    m_transactionOpen = false;
    m_selectedFile = 0;
    const ESDK2::CardBackend::Handle handle = m_handle;
    const uint disposition = m_disposition;
    const quint32 result = onCard(
        [&](ESDK2::CardBackend &cards) { return cards.endTransaction(handle, disposition); });
    if (result != WinsCard::SCARD_S_SUCCESS)
        fail(result, QStringLiteral("EndTransaction"));
}

bool PCSCCard::openTransaction(const QString &what)
{
    // Nothing to do when no transaction was begun, or when PC/SC already has one.
    if (m_transactionDepth == 0 || m_transactionOpen)
        return true;
    if (!cardWorkAllowed(what))
        return false;
    const ESDK2::CardBackend::Handle handle = m_handle;
    const quint32 result
        = onCard([&](ESDK2::CardBackend &cards) { return cards.beginTransaction(handle); });
    if (result != WinsCard::SCARD_S_SUCCESS) {
        fail(result, what);
        return false;
    }
    m_transactionOpen = true;
    m_selectedFile = 0;
    return true;
}

void PCSCCard::Control(uint ControlCode, QByteArray InBuffer, uint MaximumExpectedRecvLength)
{
    m_response.clear();
    if (!requireConnection(QStringLiteral("Control"))
        || !openTransaction(QStringLiteral("Control")))
        return;
    const ESDK2::CardBackend::Handle handle = m_handle;
    QByteArray output;
    const quint32 result = onCard([&](ESDK2::CardBackend &cards) {
        return cards.control(handle, ControlCode, InBuffer, output);
    });
    m_response = output;
    // A failure empties m_response through fail; a longer answer is cut to
    // MaximumExpectedRecvLength bytes.
    if (result != WinsCard::SCARD_S_SUCCESS)
        fail(result, QStringLiteral("Control"));
    else if (uint(m_response.size()) > MaximumExpectedRecvLength)
        m_response.truncate(int(MaximumExpectedRecvLength));
}

void PCSCCard::Status(ESDK2::WinsCard::ESCardStatus &State, ESDK2::WinsCard::EProtocol &Protocol)
{
    // Unknown and undefined are what the caller gets on every failure.
    State = WinsCard::SCARD_UNKNOWN;
    Protocol = WinsCard::SCARD_PROTOCOL_UNDEFINED;
    if (!requireConnection(QStringLiteral("Status")))
        return;
    quint32 state = 0;
    quint32 protocol = 0;
    const ESDK2::CardBackend::Handle handle = m_handle;
    const quint32 result = onCard(
        [&](ESDK2::CardBackend &cards) { return cards.status(handle, state, protocol); });
    if (result != WinsCard::SCARD_S_SUCCESS) {
        fail(result, QStringLiteral("Status"));
        return;
    }
    State = WinsCard::ESCardStatus(state);
    Protocol = WinsCard::EProtocol(protocol);
}

void PCSCCard::Transmit(QByteArray SendBuffer, uint MaximumExpectedRecvLength)
{
    // A raw command may select another file or change what we read from the card.
    m_selectedFile = 0;
    connectionChanged();
    // Keeps the first MaximumExpectedRecvLength data bytes and the status word. For example, with
    // 4 allowed, a 10-byte answer loses bytes 4 to 7 and keeps 6 bytes.
    if (exchange(SendBuffer, QStringLiteral("Transmit"))
        && uint(m_response.size()) > MaximumExpectedRecvLength + 2)
        m_response.remove(
            int(MaximumExpectedRecvLength), m_response.size() - 2 - int(MaximumExpectedRecvLength));
}

void PCSCCard::SetConnectionDisconnectDisposition(
    ESDK2::WinsCard::EDisposition ConnectionDisconnectDisposition)
{
    m_disposition = ConnectionDisconnectDisposition;
}

void PCSCCard::SetConnectionPreferredProtocols(
    ESDK2::WinsCard::EProtocols ConnectionPreferredProtocols)
{
    m_protocols = uint(ConnectionPreferredProtocols);
}

void PCSCCard::SetConnectionReader(QString ConnectionReader)
{
    m_reader = ConnectionReader;
}

void PCSCCard::SetConnectionShareMode(ESDK2::WinsCard::EShareMode ConnectionShareMode)
{
    m_shareMode = ConnectionShareMode;
}

// An answer has at least the two status-word bytes: anything shorter is no
// answer of the card's (pcsc-lite hands over what a reader driver got from a
// card that went).
bool PCSCCard::exchange(const QByteArray &command, const QString &what)
{
    m_response.clear();
    // Needs a connection, leave to do card work, and an open transaction, checked in that order.
    if (!requireConnection(what) || !cardWorkAllowed(what) || !openTransaction(what))
        return false;
    const ESDK2::CardBackend::Handle handle = m_handle;
    QByteArray sent = command;
    QByteArray answer;
    const auto transmit = [&](ESDK2::CardBackend &cards) {
        return cards.transmit(handle, sent, answer);
    };
    quint32 result = onCard(transmit);
    // Up to four follow-ups. First status byte 0x61 sends the getResponse header with SW2 as its
    // length; 0x6C resends a 5-byte command with SW2 as its last byte. For example, an answer
    // ending 0x61 0x10 sends those four header bytes plus 0x10.
    for (int round = 0; result == WinsCard::SCARD_S_SUCCESS && round < 4; ++round) {
        const quint16 word = statusWordOf(answer);
        if ((word >> 8) == 0x61) {
            sent = QByteArray(reinterpret_cast<const char *>(getResponse), 4) + char(word & 0xFF);
        } else if ((word >> 8) == 0x6C && sent.size() == 5) {
            sent[4] = char(word & 0xFF);
        } else {
            break;
        }
        result = onCard(transmit);
    }
    // After a failed call or a too-short answer, the file selected on the card is no longer known.
    if (result != WinsCard::SCARD_S_SUCCESS || answer.size() < 2) {
        m_response.clear();
        m_selectedFile = 0;
        failUnanswered(result, what);
        return false;
    }
    m_response = answer;
    return true;
}

bool PCSCCard::command(const QByteArray &bytes, const QString &what, bool acceptFileIndex)
{
    if (!exchange(bytes, what))
        return false;
    const quint16 word = statusWordOf(m_response);
    // 0x9000 always passes; with acceptFileIndex, any status word starting with 0x91 passes as
    // well.
    if (word == 0x9000 || (acceptFileIndex && (word >> 8) == 0x91))
        return true;
    m_selectedFile = 0;
    failOnCard(what);
    return false;
}

quint16 PCSCCard::selectedFile() const
{
    // Outside an open transaction nothing is remembered, so callers must select the file again.
    return m_transactionOpen ? m_selectedFile : 0;
}

void PCSCCard::setSelectedFile(quint16 fid)
{
    // Stored as 0 unless a transaction is open.
    m_selectedFile = m_transactionOpen ? fid : 0;
}
