/*
 * Keeps the list of the system's card readers and one connection with an ACOS3 card in the chosen
 * reader, caching what was read from the card and the state of its seven codes. Reader and card
 * events from the monitoring object update the reader list, the insertion flag and the connection.
 * Connect() or connectAndHold() opens a session only for an inserted card whose ATR passes
 * isACOS3ATR(), then reads options, type, serial, memory and file definitions. Each card step
 * clears m_cardFailed, calls the card object, whose exception sets the flag through a direct
 * connection, and checks it afterwards. Codes the card refused are remembered as keyed digests and
 * are not presented again until codes are written, another card is read or the card is removed.
 */
#include "stallwick/smartcard/scard.h"

#include "platform/esdk2/statuswords.h"
#include "platform/esdk2/winscard.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

using ESDK2::ModACOS;
using ESDK2::WinsCard;

namespace {

// Table order: index 0 is the issuer code, 1 the PIN, and 2 to 6 the application codes AC1 to AC5,
// as reset() builds the table from codeNumbers.
const int codeTableSize = 7;
const int icIndex = 0;
const int pinIndex = 1;

// Which bit of the security option register asks for each code encrypted,
// in the order of the code table.
const uint encryptionBits[codeTableSize] = { ModACOS::ACOS_SECOPT_IC_DES,
    ModACOS::ACOS_SECOPT_PIN_DES, ModACOS::ACOS_SECOPT_AC1_DES, ModACOS::ACOS_SECOPT_AC2_DES,
    ModACOS::ACOS_SECOPT_AC3_DES, ModACOS::ACOS_SECOPT_AC4_DES, ModACOS::ACOS_SECOPT_AC5_DES };

const ModACOS::ECode codeNumbers[codeTableSize] = { ModACOS::ACOS_CODE_IC, ModACOS::ACOS_CODE_PIN,
    ModACOS::ACOS_CODE_AC1, ModACOS::ACOS_CODE_AC2, ModACOS::ACOS_CODE_AC3, ModACOS::ACOS_CODE_AC4,
    ModACOS::ACOS_CODE_AC5 };

// Returns a 32-byte random key, drawn once per process on the first call because it is a static
// local. fillRange writes eight 32-bit words, which fill all 32 bytes. Since each run draws a new
// key, refusal digests made with it match only within the same process.
QByteArray processKey()
{
    static const QByteArray key = [] {
        QByteArray bytes(32, 0);
        QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), 8);
        return bytes;
    }();
    return key;
}

} // namespace

SCard::SCard(QObject *parent) : QObject(parent)
{
    // reset() builds the seven-entry code table before anything reads m_codes by index.
    reset();
    m_readers = info.ListReaders();
    emit readersChanged();
    // Also where the card's calls run in one hand-over, on the card's thread.
    connect(&info, &PCSCInfo::exception, this, &SCard::exception, Qt::DirectConnection);
    connect(&card, &PCSCCard::exception, this, &SCard::exception, Qt::DirectConnection);
    connect(&card, &PCSCCard::exception, this, &SCard::onCardException, Qt::DirectConnection);
    connect(&card, &PCSCCard::cardSilent, this, &SCard::cardSilent);
    connect(&monitoring, &PCSCMonitoring::OnCardInserted, this, &SCard::OnCardInserted);
    connect(&monitoring, &PCSCMonitoring::OnCardRemoved, this, &SCard::OnCardRemoved);
    connect(&monitoring, &PCSCMonitoring::OnReaderArrived, this, &SCard::OnReaderArrived);
    connect(&monitoring, &PCSCMonitoring::OnReaderGone, this, &SCard::OnReaderGone);
    connect(&monitoring, &PCSCMonitoring::exception, this, &SCard::exception);
    monitoring.InitializeMonitoring();
}

SCard::~SCard()
{
    // Disconnect() closes with the reset disposition, so destroying the object does not leave
    // codes presented on the card.
    Disconnect();
}

QString SCard::currentReader() const
{
    return m_currentReader;
}

bool SCard::isCardInserted() const
{
    return m_isCardInserted;
}

bool SCard::isConnected() const
{
    return m_isConnected;
}

QByteArray SCard::ATR() const
{
    return m_ATR;
}

uint SCard::memoryTotal() const
{
    return m_memoryTotal;
}

uint SCard::memoryFree() const
{
    return m_memoryFree;
}

uint SCard::cardVersion() const
{
    return m_cardVersion;
}

QString SCard::cardVersionName() const
{
    return ModACOS::typeName(m_cardVersion);
}

QByteArray SCard::serial() const
{
    return m_serial;
}

uint SCard::fileCount() const
{
    return m_fileCount;
}

QList<SCard::FileInfo> SCard::filesInfo() const
{
    return m_filesInfo;
}

QStringList SCard::readers() const
{
    return m_readers;
}

bool SCard::isICSubmitted() const
{
    return m_codes[icIndex].submitted;
}

bool SCard::isPINSubmitted() const
{
    return m_codes[pinIndex].submitted;
}

bool SCard::isACSubmitted(int n) const
{
    // AC n sits at table index n + 1, so AC1 is at 2 and AC5 at 6. Any other n gives false.
    return n >= 1 && n <= 5 && m_codes[n + 1].submitted;
}

int SCard::triesLeft(int index) const
{
    // Returns -1 both for an index outside 0 to 6 and for a code the card has not refused.
    return index >= 0 && index < codeTableSize ? m_codes[index].triesLeft : -1;
}

bool SCard::isACOS3ATR(const QByteArray &atr)
{
    // An ATR of fewer than eight bytes cannot hold the bytes compared. Byte 2 is not checked, and
    // byte 7 may take either of two values.
    if (atr.size() < 8)
        return false;
    const auto byte = [&atr](int i) { return quint8(atr[i]); };
    return byte(0) == 0x3B && byte(1) == 0xBE && byte(3) == 0x00 && byte(4) == 0x00
        && byte(5) == 0x41 && byte(6) == 0x01 && (byte(7) == 0x38 || byte(7) == 0x20);
}

// Clears the card's data and rebuilds the code table with every code unsubmitted. The reader, the
// reader list and the refusal digests are kept.
void SCard::reset()
{
    m_isCardInserted = false;
    m_isConnected = false;
    m_cardVersion = 0;
    m_memoryTotal = 0;
    m_memoryFree = 0;
    m_fileCount = 0;
    m_serial.clear();
    m_ATR.clear();
    m_codes.clear();
    for (ModACOS::ECode number : codeNumbers) {
        CodeInfo entry;
        entry.number = number;
        m_codes << entry;
    }
    m_filesInfo.clear();
}

void SCard::onCardException(int)
{
    m_cardFailed = true;
}

void SCard::setCurrentReader(QString readerName)
{
    // There is nothing to do only when both the chosen name and the card object's reader already
    // match. Choosing the same name again therefore re-targets a card object that points
    // elsewhere.
    if (m_currentReader == readerName && card.ConnectionReader() == readerName)
        return;
    m_currentReader = readerName;
    emit currentReaderChanged(readerName);
    m_isCardInserted = info.IsCardInserted(readerName);
    // With no card present, the card object stays on its previous reader and no ATR is fetched.
    if (!m_isCardInserted)
        return;
    card.SetConnectionReader(m_currentReader);
    card.SetConnectionDisconnectDisposition(WinsCard::SCARD_LEAVE_CARD);
    card.AdjustReaderMode();
    m_ATR = info.GetCardATR(m_currentReader);
}

bool SCard::Connect()
{
    return connectCard(false);
}

bool SCard::connectAndHold()
{
    return connectCard(true);
}

// A connection lost while it is read ends the held transaction with it.
bool SCard::connectCard(bool hold)
{
    // An open session only takes the transaction when asked to hold; nothing is read again.
    if (m_isConnected) {
        if (hold)
            card.BeginTransaction();
        return true;
    }
    // These checks run before the card is touched: with no reader, no card, or an ATR that is not
    // ACOS3, the call fails without any card call.
    if (m_currentReader.isEmpty() || !m_isCardInserted || !isACOS3ATR(m_ATR))
        return false;
    m_cardFailed = false;
    card.Connect();
    if (m_cardFailed)
        return false;
    // Set before reading because readFiles() refuses to run unless connected.
    m_isConnected = true;
    if (hold)
        card.BeginTransaction();
    // isConnectedChanged is emitted only for a session that was read whole; a failed read is
    // dropped silently.
    if (!readCard()) {
        abandonConnection();
        return false;
    }
    emit isConnectedChanged(true);
    return true;
}

// Reads what the session keeps about the card: the personalisation options,
// type, serial number, memory and the user file definitions.
bool SCard::readCard()
{
    m_cardFailed = false;
    card.BeginTransaction();
    if (m_cardFailed)
        return false;
    uint optionRegister = 0, securityOptionRegister = 0, files = 0;
    // The file count from the personalisation options later bounds both readFiles() and
    // usableFile().
    card.ReadPersonalizationOptions(optionRegister, securityOptionRegister, files);
    m_fileCount = files;
    for (int i = 0; i < codeTableSize; ++i)
        m_codes[i].submitEncrypted = securityOptionRegister & encryptionBits[i];
    // Each later read runs only while nothing has failed. EndTransaction() below runs in every
    // case, so a failure does not leave the card held by this step.
    if (!m_cardFailed)
        m_cardVersion = card.GetVersion();
    if (!m_cardFailed)
        m_serial = card.GetSerialNumber();
    if (!m_cardFailed)
        card.GetMemorySpace(m_memoryTotal, m_memoryFree);
    const bool read = !m_cardFailed && readFiles();
    card.EndTransaction();
    if (!read || m_cardFailed)
        return false;
    // Digests recorded for another card are dropped, because the serial kept with the refusals
    // must match the card just read. A failed read leaves them as they were.
    if (m_serial != m_refusalsSerial) {
        m_refusedCodes.clear();
        m_refusalTries.clear();
        m_refusalsSerial = m_serial;
    }
    return true;
}

// A connection that could not be read is closed again without being announced.
void SCard::abandonConnection()
{
    closeConnection();
    // The ATR and the insertion flag survive reset(), so connectCard()'s checks pass again and a
    // later attempt can be made.
    const QByteArray atr = m_ATR;
    reset();
    m_isCardInserted = true;
    m_ATR = atr;
}

void SCard::Disconnect()
{
    // reset() clears m_isConnected first, so the signal below reports false. Insertion and ATR are
    // then read afresh from the reader.
    reset();
    if (!m_currentReader.isEmpty()) {
        m_isCardInserted = info.IsCardInserted(m_currentReader);
        if (m_isCardInserted)
            m_ATR = info.GetCardATR(m_currentReader);
    }
    closeConnection();
    emit isConnectedChanged(m_isConnected);
}

// The session ends with the card reset, so that the codes presented during it
// do not stay open to other programs. Transactions inside the session leave
// the card as it is.
void SCard::closeConnection()
{
    card.SetConnectionDisconnectDisposition(WinsCard::SCARD_RESET_CARD);
    card.Disconnect();
    // The next connection therefore starts with the leave-card disposition that setCurrentReader()
    // also sets.
    card.SetConnectionDisconnectDisposition(WinsCard::SCARD_LEAVE_CARD);
}

void SCard::readFilesInfo()
{
    readFiles();
}

bool SCard::readFiles()
{
    if (!m_isConnected)
        return false;
    m_filesInfo.clear();
    m_cardFailed = false;
    card.BeginTransaction();
    // The block number is one byte, so at most 256 blocks (0 to 255) are read, whatever count the
    // card reports.
    for (uint i = 0; i < m_fileCount && i <= 0xFF; ++i)
        m_filesInfo << card.ReadFileDefinitionBlockEx(quint8(i));
    card.EndTransaction();
    return !m_cardFailed;
}

void SCard::refreshMemory()
{
    card.BeginTransaction();
    card.GetMemorySpace(m_memoryTotal, m_memoryFree);
    card.EndTransaction();
}

QByteArray SCard::refusalKey(int index, const QByteArray &code) const
{
    // The index is part of the message, so the same bytes refused as PIN and as AC1 give different
    // digests. For example, index 1 hashes "1:" followed by the binary code.
    return QMessageAuthenticationCode::hash(
        QByteArray::number(index) + ':' + code, processKey(), QCryptographicHash::Sha256);
}

// The tries left are those the card gave with its latest refusal of this
// code number: the code table is new with every connection.
void SCard::reportRefusedBefore(int index, int tries)
{
    m_codes[index].triesLeft = tries;
    const QString state = tries == 0 ? QStringLiteral("the code is blocked")
                                     : QStringLiteral("%1 tries left").arg(tries);
    // The reported code is 0x6983 when the code is blocked; otherwise it is 0x63C0 with the tries
    // in its low bits, so 2 tries give 0x63C2.
    emit exception(int(tries == 0 ? 0x6983 : 0x63C0 | tries), QStringLiteral("SCard"),
        QStringLiteral("Verify %1: the card refused this code before, %2; it is not "
                       "presented again")
            .arg(ModACOS::codeName(m_codes[index].number), state),
        QString());
}

bool SCard::submitCode(int index, const QString &codeText)
{
    if (!m_isConnected || index < 0 || index >= codeTableSize)
        return false;
    // Works on a copy that is written back at the end, so the table entry changes only once the
    // outcome is known.
    CodeInfo entry = m_codes[index];
    const QByteArray code = card.MakeBinaryCode(codeText);
    if (card.codeWrites() != m_codeWritesSeen) {
        // Codes were written since: a code the card refused may be right now.
        m_refusedCodes.clear();
        m_refusalTries.clear();
        m_codeWritesSeen = card.codeWrites();
    }
    const QByteArray key = refusalKey(index, code);
    // A known refusal stops here, before any card call, so a code the card already refused does
    // not cost another try.
    if (m_refusedCodes.contains(key)) {
        reportRefusedBefore(index, m_refusalTries.value(index, -1));
        return false;
    }
    m_cardFailed = false;
    // The encrypted flag comes from the security option register read in readCard().
    card.Verify(entry.number, code, entry.submitEncrypted);
    entry.submitted = !m_cardFailed;
    // The code bytes are kept only for an accepted code; a refusal clears any bytes held before.
    entry.code = entry.submitted ? code : QByteArray();
    entry.triesLeft = ESDK2::StatusWords::triesLeft(quint16(card.StatusWord()));
    // Only a status word that yields a count of 0 or more records the digest and that count for
    // this code number.
    if (entry.triesLeft >= 0) {
        m_refusedCodes.insert(key);
        m_refusalTries.insert(index, entry.triesLeft);
    }
    m_codes[index] = entry;
    return entry.submitted;
}

bool SCard::submitIC(const QString &codeText)
{
    return submitCode(icIndex, codeText);
}

bool SCard::submitPIN(const QString &codeText)
{
    return submitCode(pinIndex, codeText);
}

bool SCard::submitAC(int n, const QString &codeText)
{
    if (n < 1 || n > 5)
        return false;
    return submitCode(n + 1, codeText);
}

// Writes the personalisation file only: the card takes the new number of
// user files at its next reset. Then disconnect, connect, present the issuer
// code again and clear the file definitions.
bool SCard::personalize(uint optionRegister, uint securityOptionRegister, uint fileCount)
{
    // Requires the issuer code presented in this session. EndTransaction() runs whether or not the
    // write failed.
    if (!m_isConnected || !m_codes[icIndex].submitted)
        return false;
    m_cardFailed = false;
    card.BeginTransaction();
    if (!m_cardFailed)
        card.Personalize(optionRegister, securityOptionRegister, fileCount, false);
    const bool written = !m_cardFailed;
    card.EndTransaction();
    return written;
}

bool SCard::clearFileDefinitions()
{
    if (!m_isConnected || !m_codes[icIndex].submitted)
        return false;
    m_cardFailed = false;
    card.BeginTransaction();
    if (!m_cardFailed)
        card.ZeroAllFileDefinitionBlocksFrom(0);
    const bool cleared = !m_cardFailed;
    card.EndTransaction();
    if (!cleared)
        return false;
    // The definitions are read again, memory is refreshed and filesInfoChanged is emitted even
    // when that read fails. The result is that of the read.
    const bool read = readFiles();
    refreshMemory();
    emit filesInfoChanged();
    return read;
}

int SCard::writeFileDefinition(FileInfo &info)
{
    if (!m_isConnected)
        return NotConnected;
    // The index must fall within the definitions already read from the card.
    if (info.index >= m_filesInfo.size())
        return IndexOutOfRange;
    m_cardFailed = false;
    // A nonzero record length makes a record file, whose count is checked against the card's
    // largest record count for that length. A zero record length makes a binary file.
    if (info.recordLength != 0) {
        if (card.GetMaximumFileRecordsCount(info.recordLength) < info.recordCount)
            return NoRoomForRecords;
        if (info.FID == 0)
            return NoFileId;
        card.WriteFileDefinitionBlockEx(info.index, info.FID, info.recordLength, info.recordCount,
            info.binaryFileSize, info.readSA, info.writeSA, info.accessFlags & 0xFF);
    } else {
        if (info.FID == 0)
            return NoFileId;
        // The binary flag is set in the caller's info, which the caller sees after return. Only
        // the low 8 bits of the access flags reach the card.
        info.accessFlags |= ModACOS::ACOS_FA_BINARY;
        card.WriteBinaryFileDefinitionBlock(info.index, info.FID, info.binaryFileSize, info.readSA,
            info.writeSA, info.accessFlags & 0xFF);
    }
    if (m_cardFailed)
        return RefusedByCard;
    // The cached definition changes only when the card accepted the write.
    m_filesInfo[info.index] = info;
    return 0;
}

bool SCard::usableFile(int index) const
{
    // The index must be below both the personalised file count and the number of definitions read;
    // these can differ after personalize() until the card is reset.
    return m_isConnected && index >= 0 && uint(index) < m_fileCount && index < m_filesInfo.size();
}

int SCard::writeRecord(int index, uint recordNumber, const QByteArray &bytes)
{
    // Returns 0 when written and 1 on any failure, an unusable index included.
    if (!usableFile(index))
        return 1;
    m_cardFailed = false;
    card.BeginTransaction();
    if (!m_cardFailed)
        card.SelectFile(m_filesInfo[index].FID);
    if (!m_cardFailed)
        card.WriteRecord(recordNumber, bytes);
    const bool written = !m_cardFailed;
    card.EndTransaction();
    refreshMemory();
    return written ? 0 : 1;
}

QByteArray SCard::readRecord(int index, uint recordNumber, uint length)
{
    if (!usableFile(index))
        return QByteArray();
    m_cardFailed = false;
    card.BeginTransaction();
    if (!m_cardFailed)
        card.SelectFile(m_filesInfo[index].FID);
    if (!m_cardFailed)
        card.ReadRecord(recordNumber, length);
    QByteArray answer = m_cardFailed ? QByteArray() : card.Response();
    card.EndTransaction();
    // The last two bytes of a card's answer are its ISO 7816 status word and are dropped. An
    // answer shorter than two bytes is returned as it is.
    if (answer.size() >= 2)
        answer.chop(2);
    return answer;
}

int SCard::writeBinary(int index, uint offset, const QByteArray &bytes)
{
    if (!usableFile(index))
        return 1;
    m_cardFailed = false;
    card.WriteBinaryFile(m_filesInfo[index].FID, offset, bytes);
    const bool written = !m_cardFailed;
    refreshMemory();
    return written ? 0 : 1;
}

QByteArray SCard::readBinary(int index, uint offset, uint length)
{
    if (!usableFile(index))
        return QByteArray();
    m_cardFailed = false;
    card.BeginTransaction();
    card.ReadBinaryFile(m_filesInfo[index].FID, offset, length);
    QByteArray answer = m_cardFailed ? QByteArray() : card.Response();
    card.EndTransaction();
    if (answer.size() >= 2)
        answer.chop(2);
    return answer;
}

void SCard::OnReaderArrived(QString ReaderName)
{
    emit readerArrived(ReaderName);
    // readerArrived is emitted even for a known reader, but the list takes no duplicates.
    if (m_readers.contains(ReaderName))
        return;
    m_readers << ReaderName;
    emit readersChanged();
}

void SCard::OnReaderGone(QString ReaderName)
{
    m_readers.removeAll(ReaderName);
    emit readersChanged();
    if (ReaderName == m_currentReader) {
        // The card's removal comes first and closes the connection; should it
        // not have come, the connection is not left open.
        if (m_isConnected)
            Disconnect();
        reset();
        m_currentReader.clear();
        emit currentReaderChanged(m_currentReader);
    }
    emit readerGone(ReaderName);
}

void SCard::OnCardInserted(QString ReaderName, QVariant ATR)
{
    if (ReaderName == m_currentReader) {
        // Only the current reader's card updates this object's state, while cardInserted is
        // forwarded for every reader.
        m_ATR = ATR.toByteArray();
        m_isCardInserted = true;
        emit isCardInsertedChanged(true);
    }
    emit cardInserted(ReaderName, ATR);
}

void SCard::OnCardRemoved(QString ReaderName)
{
    if (ReaderName == m_currentReader) {
        if (m_isConnected)
            Disconnect();
        reset();
        // Removal drops the refusal digests, since the next card in the reader may be another one.
        m_refusedCodes.clear();
        m_refusalTries.clear();
        emit isCardInsertedChanged(false);
    }
    emit cardRemoved(ReaderName);
}
