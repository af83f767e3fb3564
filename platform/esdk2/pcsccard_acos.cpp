/*
 * Drives an ACOS card through the commands of PCSCCard: each request becomes a short command with
 * class byte 0x80, sent with command() (which also checks the status word) or with exchange()
 * where the status word is read here. Records are read and written by first selecting the file,
 * then addressing a record number. The version, memory size, personalisation record and file
 * definition blocks are cached per connection and dropped in connectionChanged(). Writes made
 * through writeRecordOf() or WriteRecord() patch those caches in recordWritten(). Free memory is
 * the EEPROM size minus the definition blocks and the file sizes they declare, and many operations
 * only report failUnsupported().
 */
#include "platform/esdk2/pcsccard_acos.h"

#include "platform/esdk2/modacos.h"

#include <iterator>

using ESDK2::ModACOS;
using ESDK2::WinsCard;

namespace {

const quint8 acosClass = 0x80;
const quint8 insSelect = 0xA4;
const quint8 insRead = 0xB2;
const quint8 insWrite = 0xD2;
const quint8 insSubmit = 0x20;
const quint8 insChangePin = 0x24;
const quint8 insCardInfo = 0x14;
const quint8 infoSerial = 0x00;
const quint8 infoEepromSize = 0x05;
const quint8 infoVersion = 0x06;

const int codeLength = 8;
const int personalizationLength = 4;
const int definitionLength = 7;
const int accountRecordLength = 4;
const quint8 familyAcos3 = 3;
const quint8 familyAcos12 = 1;
const uint binaryFlag = ModACOS::ACOS_FA_BINARY;

// Builds class, instruction, P1, P2, then the data length as Lc and the data; e.g. apdu(insSelect,
// 0, 0, bigEndian(0x1234, 2)) gives 80 A4 00 00 02 12 34. Callers that take data from outside
// check that it fits one byte first.
QByteArray apdu(quint8 ins, quint8 p1, quint8 p2, const QByteArray &data)
{
    QByteArray bytes;
    bytes += char(acosClass);
    bytes += char(ins);
    bytes += char(p1);
    bytes += char(p2);
    bytes += char(data.size());
    return bytes + data;
}

// A header with no data is five bytes, so byte 4 (the Lc position) is overwritten to become the
// expected answer length Le.
QByteArray apduExpecting(quint8 ins, quint8 p1, quint8 p2, quint8 length)
{
    QByteArray bytes = apdu(ins, p1, p2, QByteArray());
    bytes[4] = char(length);
    return bytes;
}

// Writes the low `bytes` bytes of value, most significant first, and drops higher bits; e.g.
// bigEndian(0x01020304, 3) gives 02 03 04.
QByteArray bigEndian(uint value, int bytes)
{
    QByteArray out;
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xFF);
    return out;
}

// Only the listed EEPROM sizes name an ACOS3 type; any other size yields ACOS_TYPE_NONE.
uint typeOfMemorySize(quint8 kilobytes)
{
    switch (kilobytes) {
    case 8:
        return ModACOS::ACOS_TYPE_3_8K;
    case 16:
        return ModACOS::ACOS_TYPE_3_16K;
    case 24:
        return ModACOS::ACOS_TYPE_3_24K;
    case 32:
        return ModACOS::ACOS_TYPE_3_32K;
    case 64:
        return ModACOS::ACOS_TYPE_3_64K;
    case 72:
        return ModACOS::ACOS_TYPE_3_72K;
    default:
        return ModACOS::ACOS_TYPE_NONE;
    }
}

// The version answer: "ACOS", then the family (3 for ACOS3) and three bytes
// of revision. The memory size is not part of it.
quint8 familyOfVersion(const QByteArray &version)
{
    // A short answer or one without the prefix yields family 0, which GetVersion() turns into
    // ACOS_TYPE_NONE.
    if (version.size() < 5 || !version.startsWith("ACOS"))
        return 0;
    return quint8(version[4]);
}

// Expects a whole definition block (definitionLength bytes). A binary file stores its size
// big-endian in bytes 0 and 1; a record file stores record length and record count there; e.g. 10
// 05 as records gives 16 × 5 = 80, 01 00 as binary gives 256.
uint fileSizeOf(const QByteArray &block)
{
    if (quint8(block[6]) & binaryFlag)
        return (quint8(block[0]) << 8) | quint8(block[1]);
    return uint(quint8(block[0])) * quint8(block[1]);
}

bool fitsByte(uint value)
{
    return value <= 0xFF;
}

} // namespace

PCSCCard_ACOS::PCSCCard_ACOS(QObject *parent) : PCSCCard(parent) { }

QString PCSCCard_ACOS::source() const
{
    return QStringLiteral("ESDK2.PCSCCard_ACOS");
}

// m_filesInEffect of -1 means the count in effect is not yet known; m_codeWrites is left as it is,
// so it keeps counting across connections.
void PCSCCard_ACOS::connectionChanged()
{
    m_versionKnown = false;
    m_memoryKb = 0;
    m_layoutKnown = false;
    m_blocks.clear();
    m_options.clear();
    m_optionsWritten = false;
    m_filesInEffect = -1;
    m_currentFile = 0;
}

bool PCSCCard_ACOS::select(quint16 fid, const QString &what)
{
    // The base class knows the selected file only while a transaction is held; fid 0 is never
    // skipped because 0 stands for unknown.
    if (fid != 0 && selectedFile() == fid)
        return true;
    // Cleared before sending so that a failed selection leaves WriteRecord() no file to patch
    // caches for.
    m_currentFile = 0;
    // acceptFileIndex lets command() also accept the status words from which SelectFile() reads a
    // file index.
    if (!command(apdu(insSelect, 0, 0, bigEndian(fid, 2)), what, true))
        return false;
    m_currentFile = fid;
    setSelectedFile(fid);
    return true;
}

bool PCSCCard_ACOS::readRecordOf(
    quint16 fid, uint recordNumber, uint length, const QString &what, QByteArray &record)
{
    record.clear();
    if (!select(fid, what)
        || !command(apduExpecting(insRead, quint8(recordNumber), 0, quint8(length)), what))
        return false;
    // Response() ends in the two status word bytes, which are stripped here.
    record = Response().left(Response().size() - 2);
    return true;
}

bool PCSCCard_ACOS::writeRecordOf(
    quint16 fid, uint recordNumber, const QByteArray &data, const QString &what)
{
    // The caches are patched only after the card accepted the write, so they keep mirroring the
    // card.
    const bool written
        = select(fid, what) && command(apdu(insWrite, quint8(recordNumber), 0, data), what);
    if (written)
        recordWritten(fid, recordNumber, data);
    return written;
}

// A definition block written through this object is known without reading it
// back; a new file count takes effect at the card's next reset, which starts
// a new connection.
void PCSCCard_ACOS::recordWritten(quint16 fid, uint recordNumber, const QByteArray &data)
{
    // Counts code writes, as ChangePIN() does; codeWrites() returns the total.
    if (fid == ModACOS::ACOS_FID_SECURITY)
        ++m_codeWrites;
    // Record 0 of the personalisation file is the options record: it is marked written so that
    // readOptions() no longer takes its file count as the one in effect, and an already cached
    // copy is patched in place.
    if (fid == ModACOS::ACOS_FID_PERSONALIZATION && recordNumber == 0) {
        m_optionsWritten = true;
        if (!m_options.isEmpty())
            m_options.replace(0, data.size(), data);
    }
    // Only blocks already loaded and inside the count in effect are patched; others are read from
    // the card when asked for.
    if (fid == ModACOS::ACOS_FID_USER_FILE_MANAGEMENT && m_layoutKnown
        && recordNumber < uint(m_blocks.size()))
        m_blocks[int(recordNumber)].replace(0, data.size(), data);
}

uint PCSCCard_ACOS::codeWrites() const
{
    return m_codeWrites;
}

bool PCSCCard_ACOS::cardInfo(quint8 kind, const QString &what, QByteArray &answer)
{
    answer.clear();
    // Asks for eight bytes of the given kind; the answer is returned without its status word.
    if (!command(apduExpecting(insCardInfo, kind, 0, 8), what))
        return false;
    answer = Response().left(Response().size() - 2);
    return true;
}

// An ACOS3 card tells its type through the family byte of its version and
// the size of its EEPROM.
uint PCSCCard_ACOS::GetVersion()
{
    // Cached until the connection changes; failures below leave m_versionKnown false, so the next
    // call asks the card again.
    if (m_versionKnown)
        return m_version;
    const QString what = QStringLiteral("GetVersion");
    QByteArray version;
    if (!cardInfo(infoVersion, what, version))
        return ModACOS::ACOS_TYPE_NONE;
    const quint8 family = familyOfVersion(version);
    uint kilobytes = 0;
    // Only an ACOS3 card is asked for its EEPROM size.
    if (family == familyAcos3 && !eepromSize(what, kilobytes))
        return ModACOS::ACOS_TYPE_NONE;
    m_versionKnown = true;
    m_memoryKb = kilobytes;
    // E.g. family 3 with 32 KB gives ACOS_TYPE_3_32K; family 1 gives ACOS_TYPE_12 with m_memoryKb
    // 0, for which GetMemorySpace() reports zeroes.
    if (family == familyAcos3)
        m_version = typeOfMemorySize(quint8(kilobytes));
    else
        m_version = family == familyAcos12 ? ModACOS::ACOS_TYPE_12 : ModACOS::ACOS_TYPE_NONE;
    return m_version;
}

// Answered without data: the status word 90 xx carries the size in kilobytes.
bool PCSCCard_ACOS::eepromSize(const QString &what, uint &kilobytes)
{
    kilobytes = 0;
    // exchange() rather than command(), because the wanted answer is in the status word itself and
    // is checked here.
    if (!exchange(apduExpecting(insCardInfo, infoEepromSize, 0, 0), what))
        return false;
    const uint word = StatusWord();
    // Only the high byte is checked; e.g. 0x9020 gives 32 KB.
    if ((word >> 8) != 0x90) {
        failOnCard(what);
        return false;
    }
    kilobytes = word & 0xFF;
    return true;
}

QByteArray PCSCCard_ACOS::GetSerialNumber()
{
    QByteArray serial;
    // On failure the serial is empty and the failure has already been reported by command().
    cardInfo(infoSerial, QStringLiteral("GetSerialNumber"), serial);
    return serial;
}

// The personalisation file as the card holds it, read once per connection.
// Its file count is the one in effect unless it was written since the reset.
bool PCSCCard_ACOS::readOptions(const QString &what, QByteArray &options)
{
    if (m_options.isEmpty()) {
        QByteArray record;
        // A record of the wrong length returns false without an exception() report.
        if (!readRecordOf(ModACOS::ACOS_FID_PERSONALIZATION, 0, personalizationLength, what, record)
            || record.size() != personalizationLength)
            return false;
        m_options = record;
        // If the options were written since the reset, record byte 2 is the new count, not the one
        // in effect, so m_filesInEffect stays -1.
        if (!m_optionsWritten)
            m_filesInEffect = quint8(record[2]);
    }
    options = m_options;
    return true;
}

bool PCSCCard_ACOS::readBlock(quint8 index, const QString &what, QByteArray &block)
{
    if (!readRecordOf(ModACOS::ACOS_FID_USER_FILE_MANAGEMENT, index, definitionLength, what, block))
        return false;
    // A block of the wrong length is refused without an exception() report.
    return block.size() == definitionLength;
}

// The definition blocks in effect, read once per connection.
bool PCSCCard_ACOS::loadLayout(const QString &what)
{
    if (m_layoutKnown)
        return true;
    QByteArray options;
    if (!readOptions(what, options))
        return false;
    // When the count in effect is unknown, the count the card holds now is used.
    const int files = m_filesInEffect >= 0 ? m_filesInEffect : quint8(options[2]);
    QVector<QByteArray> blocks(files);
    // Any failed read returns before the cache is touched, so m_layoutKnown stays false and the
    // next call reads every block again.
    for (int i = 0; i < blocks.size(); ++i)
        if (!readBlock(quint8(i), what, blocks[i]))
            return false;
    m_blocks = blocks;
    m_layoutKnown = true;
    return true;
}

bool PCSCCard_ACOS::readDefinition(quint8 index, const QString &what, QByteArray &block)
{
    if (!loadLayout(what))
        return false;
    // Blocks past the count in effect are not cached and are read from the card on each call.
    if (index >= m_blocks.size())
        return readBlock(index, what, block);
    block = m_blocks[index];
    return true;
}

// The memory the user files take: their definition blocks and their data.
bool PCSCCard_ACOS::usedMemory(const QString &what, uint &used)
{
    used = 0;
    if (!loadLayout(what))
        return false;
    // E.g. two blocks, a record file of 16 × 5 and a binary file of 256: used = 2 × 7 + 80 + 256 =
    // 350.
    used = uint(m_blocks.size()) * definitionLength;
    for (const QByteArray &block : qAsConst(m_blocks))
        used += fileSizeOf(block);
    return true;
}

void PCSCCard_ACOS::GetMemorySpace(uint &TotalMemory, uint &FreeMemory)
{
    TotalMemory = 0;
    FreeMemory = 0;
    // Called for m_memoryKb; when the size stays unknown, total is 0 and both outputs stay zero.
    GetVersion();
    const uint total = m_memoryKb * 1024;
    uint used = 0;
    if (total == 0 || !usedMemory(QStringLiteral("GetMemorySpace"), used))
        return;
    TotalMemory = total;
    // Used memory above the total gives 0 free rather than wrapping.
    FreeMemory = used < total ? total - used : 0;
}

void PCSCCard_ACOS::ReadPersonalizationOptions(
    uint &OptionRegister, uint &SecurityOptionRegister, uint &N_OF_FILE)
{
    OptionRegister = SecurityOptionRegister = N_OF_FILE = 0;
    QByteArray options;
    if (!readOptions(QStringLiteral("ReadPersonalizationOptions"), options))
        return;
    // The options record holds option register, security option register, file count and the
    // personalisation byte, in that order.
    OptionRegister = quint8(options[0]);
    SecurityOptionRegister = quint8(options[1]);
    N_OF_FILE = quint8(options[2]);
}

ESDK2::FileInfo PCSCCard_ACOS::ReadFileDefinitionBlockEx(quint8 FileDescriptorIdx)
{
    ESDK2::FileInfo info;
    info.index = FileDescriptorIdx;
    QByteArray block;
    if (!readDefinition(FileDescriptorIdx, QStringLiteral("ReadFileDefinitionBlockEx"), block))
        return info;
    // Block bytes 4 and 5 hold the FID big-endian, 2 and 3 the read and write security attributes,
    // 6 the access flags; on failure info carries only its index.
    info.FID = (quint8(block[4]) << 8) | quint8(block[5]);
    info.accessFlags = quint8(block[6]);
    info.readSA = quint8(block[2]);
    info.writeSA = quint8(block[3]);
    if (info.accessFlags & binaryFlag) {
        info.binaryFileSize = fileSizeOf(block);
    } else {
        info.recordLength = quint8(block[0]);
        info.recordCount = quint8(block[1]);
    }
    return info;
}

ESDK2::FileInfo PCSCCard_ACOS::ReadBinaryFileDefinitionBlock(quint8 Index)
{
    return ReadFileDefinitionBlockEx(Index);
}

void PCSCCard_ACOS::Personalize(
    uint OptionRegister, uint SecurityOptionRegister, uint N_OF_FILE, bool BlowFuse)
{
    const QString what = QStringLiteral("Personalize");
    // Personalize writes three bytes, or four with the fuse byte, as record 0 of the
    // personalisation file.
    if (!fitsByte(OptionRegister) || !fitsByte(SecurityOptionRegister) || !fitsByte(N_OF_FILE)) {
        fail(WinsCard::SCARD_E_INVALID_PARAMETER, what);
        return;
    }
    QByteArray options;
    options += char(OptionRegister);
    options += char(SecurityOptionRegister);
    options += char(N_OF_FILE);
    // Only a set flag writes the personalisation byte, which ends personalisation.
    if (BlowFuse)
        options += char(1);
    writeRecordOf(ModACOS::ACOS_FID_PERSONALIZATION, 0, options, what);
}

void PCSCCard_ACOS::ZeroAllFileDefinitionBlocksFrom(uint FirstIndex)
{
    uint option = 0, security = 0, files = 0;
    // Uses the count the card holds now, not the one in effect; when the read fails the count is 0
    // and nothing is written.
    ReadPersonalizationOptions(option, security, files);
    // Stops at the first failed write; a FirstIndex at or past the count writes nothing.
    for (uint i = FirstIndex; i < files; ++i)
        if (!writeRecordOf(ModACOS::ACOS_FID_USER_FILE_MANAGEMENT, i,
                QByteArray(definitionLength, 0), QStringLiteral("ZeroAllFileDefinitionBlocksFrom")))
            return;
}

void PCSCCard_ACOS::ZeroFileDefinitionBlock(uint Index)
{
    const QString what = QStringLiteral("ZeroFileDefinitionBlock");
    if (!fitsByte(Index)) {
        fail(WinsCard::SCARD_E_INVALID_PARAMETER, what);
        return;
    }
    writeRecordOf(
        ModACOS::ACOS_FID_USER_FILE_MANAGEMENT, Index, QByteArray(definitionLength, 0), what);
}

uint PCSCCard_ACOS::GetMaximumFileRecordsCount(uint RecordLength)
{
    // Zero is refused before the division below.
    if (RecordLength == 0)
        return 0;
    uint total = 0, free = 0;
    GetMemorySpace(total, free);
    // Free bytes divided by record length, e.g. 1000 free with 16-byte records gives 62; no room
    // for a definition block is set aside.
    return free / RecordLength;
}

uint PCSCCard_ACOS::GetMaximumBinaryFileSize()
{
    uint total = 0, free = 0;
    GetMemorySpace(total, free);
    // A binary file size is held in two bytes, so the answer is capped at 0xFFFF.
    return qMin<uint>(free, 0xFFFF);
}

void PCSCCard_ACOS::WriteFileDefinitionBlockEx(uint Index, uint FID, uint RecordLength,
    uint NumberOfRecords, uint, uint ReadSA, uint WriteSA, uint FileAccessFlags)
{
    const QString what = QStringLiteral("WriteFileDefinitionBlockEx");
    if (!fitsByte(Index) || FID > 0xFFFF || !fitsByte(RecordLength) || !fitsByte(NumberOfRecords)
        || !fitsByte(ReadSA) || !fitsByte(WriteSA)) {
        fail(WinsCard::SCARD_E_INVALID_PARAMETER, what);
        return;
    }
    QByteArray block;
    block += char(RecordLength);
    block += char(NumberOfRecords);
    block += char(ReadSA);
    block += char(WriteSA);
    block += bigEndian(FID, 2);
    // Only the low byte of the flags is kept, and the binary flag is cleared so that the block
    // declares a record file.
    block += char((FileAccessFlags & 0xFF) & ~binaryFlag);
    writeRecordOf(ModACOS::ACOS_FID_USER_FILE_MANAGEMENT, Index, block, what);
}

uint PCSCCard_ACOS::WriteBinaryFileDefinitionBlock(
    uint Index, uint FID, uint FileSize, uint ReadSA, uint WriteSA, uint FileAccessFlags)
{
    const QString what = QStringLiteral("WriteBinaryFileDefinitionBlock");
    if (!fitsByte(Index) || FID > 0xFFFF || FileSize > 0xFFFF || !fitsByte(ReadSA)
        || !fitsByte(WriteSA)) {
        fail(WinsCard::SCARD_E_INVALID_PARAMETER, what);
        return 0;
    }
    QByteArray block = bigEndian(FileSize, 2);
    block += char(ReadSA);
    block += char(WriteSA);
    block += bigEndian(FID, 2);
    // The binary flag marks the first two bytes as a file size; FileSize is returned on success, 0
    // otherwise.
    block += char((FileAccessFlags & 0xFF) | binaryFlag);
    return writeRecordOf(ModACOS::ACOS_FID_USER_FILE_MANAGEMENT, Index, block, what) ? FileSize : 0;
}

void PCSCCard_ACOS::WriteSecurityFile(uint RecordNumber, QByteArray Code)
{
    const QString what = QStringLiteral("WriteSecurityFile");
    // Codes must be exactly codeLength bytes, as MakeBinaryCode() produces.
    if (Code.size() != codeLength || !fitsByte(RecordNumber)) {
        fail(WinsCard::SCARD_E_INVALID_PARAMETER, what);
        return;
    }
    writeRecordOf(ModACOS::ACOS_FID_SECURITY, RecordNumber, Code, what);
}

void PCSCCard_ACOS::WriteAccountSecurityFile1(uint RecordNumber, QByteArray Key)
{
    const QString what = QStringLiteral("WriteAccountSecurityFile1");
    // Record numbers run from 0 up to ACOS_ASFN_REVOKE.
    if (Key.size() != codeLength || RecordNumber > ModACOS::ACOS_ASFN_REVOKE) {
        fail(WinsCard::SCARD_E_INVALID_PARAMETER, what);
        return;
    }
    writeRecordOf(ModACOS::ACOS_FID_ACCOUNT_SECURITY, RecordNumber, Key, what);
}

// The account file, eight records of four bytes: the balance record
// (transaction type, balance) and the transaction counter record (counter,
// checksum), each twice, then the maximum balance, the account id and the
// two terminal transaction references. Counter and checksum start at zero.
void PCSCCard_ACOS::InitAccount(
    uint AID, uint InitialBalance, uint MaximumBalance, uint TTREF_C, uint TTREF_D)
{
    const QString what = QStringLiteral("InitAccount");
    // Balances are stored in three bytes, so larger values are refused.
    if (InitialBalance > 0xFFFFFF || MaximumBalance > 0xFFFFFF) {
        fail(WinsCard::SCARD_E_INVALID_PARAMETER, what);
        return;
    }
    // Transaction type 0 followed by the three-byte balance.
    const QByteArray balance = QByteArray(1, 0) + bigEndian(InitialBalance, 3);
    const QByteArray counter(accountRecordLength, 0);
    // The maximum balance is padded with a trailing zero byte to fill its four-byte record.
    const QByteArray records[] = { balance, counter, balance, counter,
        bigEndian(MaximumBalance, 3) + QByteArray(1, 0), bigEndian(AID, accountRecordLength),
        bigEndian(TTREF_C, accountRecordLength), bigEndian(TTREF_D, accountRecordLength) };
    // Stops at the first failed write; records already written stay on the card.
    for (uint i = 0; i < std::size(records); ++i)
        if (!writeRecordOf(ModACOS::ACOS_FID_ACCOUNT, i, records[i], what))
            return;
}

// The card compares codes byte for byte: one byte per character (Latin-1),
// filled up to eight bytes with 0xFF.
QByteArray PCSCCard_ACOS::MakeBinaryCode(QString CodeText)
{
    // A longer text gives an empty array, which Verify() and WriteSecurityFile() refuse as the
    // wrong length.
    if (CodeText.size() > codeLength)
        return QByteArray();
    // E.g. "1234" becomes 31 32 33 34 FF FF FF FF.
    return CodeText.toLatin1().leftJustified(codeLength, char(0xFF));
}

void PCSCCard_ACOS::Verify(uint CodeNumber, QByteArray Code, bool SubmitEncrypted)
{
    const QString what = QStringLiteral("Verify %1").arg(ModACOS::codeName(CodeNumber));
    // Only code numbers from AC1 through IC are submitted, with the number as P1.
    if (CodeNumber < ModACOS::ACOS_CODE_AC1 || CodeNumber > ModACOS::ACOS_CODE_IC
        || Code.size() != codeLength) {
        fail(WinsCard::SCARD_E_INVALID_PARAMETER, what);
        return;
    }
    if (SubmitEncrypted) {
        failUnsupported(what + QStringLiteral(" encrypted"));
        return;
    }
    command(apdu(insSubmit, quint8(CodeNumber), 0, Code), what);
}

void PCSCCard_ACOS::ChangePIN(QByteArray NewPIN, bool Encrypted)
{
    const QString what = QStringLiteral("ChangePIN");
    if (NewPIN.size() != codeLength) {
        fail(WinsCard::SCARD_E_INVALID_PARAMETER, what);
        return;
    }
    if (Encrypted) {
        failUnsupported(what + QStringLiteral(" encrypted"));
        return;
    }
    // Counted only when the card accepted the new PIN.
    if (command(apdu(insChangePin, 0, 0, NewPIN), what))
        ++m_codeWrites;
}

uint PCSCCard_ACOS::SelectFile(uint FID)
{
    if (FID > 0xFFFF) {
        fail(WinsCard::SCARD_E_INVALID_PARAMETER, QStringLiteral("SelectFile"));
        return 0;
    }
    // Clears the base class's record so that select() always sends the command, whose status word
    // is read below.
    setSelectedFile(0);
    if (!select(quint16(FID), QStringLiteral("SelectFile")))
        return 0;
    const uint word = StatusWord();
    // A status word 91 xx yields xx; any other, e.g. 90 00, yields 0.
    return (word >> 8) == 0x91 ? (word & 0xFF) : 0;
}

void PCSCCard_ACOS::ReadRecord(uint RecordNumber, uint RecordLength)
{
    const QString what = QStringLiteral("ReadRecord");
    if (!fitsByte(RecordNumber) || RecordLength == 0 || !fitsByte(RecordLength)) {
        fail(WinsCard::SCARD_E_INVALID_PARAMETER, what);
        return;
    }
    // The answer stays in Response() for the caller, status word included.
    command(apduExpecting(insRead, quint8(RecordNumber), 0, quint8(RecordLength)), what);
}

void PCSCCard_ACOS::WriteRecord(uint RecordNumber, QByteArray Data)
{
    const QString what = QStringLiteral("WriteRecord");
    if (!fitsByte(RecordNumber) || Data.isEmpty() || Data.size() > 0xFF) {
        fail(WinsCard::SCARD_E_INVALID_PARAMETER, what);
        return;
    }
    // The caches are patched for the file of the last successful select(); after a failed one
    // m_currentFile is 0 and no cache matches.
    if (command(apdu(insWrite, quint8(RecordNumber), 0, Data), what))
        recordWritten(m_currentFile, RecordNumber, Data);
}

uint PCSCCard_ACOS::GetStage()
{
    QByteArray options;
    if (!readOptions(QStringLiteral("GetStage"), options))
        return ModACOS::ACOS_STAGE_MANUFACTURING;
    // A nonzero personalisation byte means user stage; when the options cannot be read,
    // manufacturing stage is reported.
    return options[3] ? ModACOS::ACOS_STAGE_USER : ModACOS::ACOS_STAGE_PERSONALIZATION;
}

// Always false here; SetATRCheckEnforced() only reports it as unsupported.
bool PCSCCard_ACOS::ATRCheckEnforced()
{
    return false;
}

// Each of the calls from here on reports failUnsupported() and returns an empty or zero value.
bool PCSCCard_ACOS::IsBuggedACOS3_KcKt()
{
    failUnsupported(QStringLiteral("IsBuggedACOS3_KcKt"));
    return false;
}

uint PCSCCard_ACOS::ReadManufacturerOptions()
{
    failUnsupported(QStringLiteral("ReadManufacturerOptions"));
    return 0;
}

uint PCSCCard_ACOS::GetCardSpeed()
{
    failUnsupported(QStringLiteral("GetCardSpeed"));
    return 0;
}

void PCSCCard_ACOS::ClearCard()
{
    failUnsupported(QStringLiteral("ClearCard"));
}

void PCSCCard_ACOS::StartSession()
{
    failUnsupported(QStringLiteral("StartSession"));
}

QByteArray PCSCCard_ACOS::GetRndT()
{
    failUnsupported(QStringLiteral("GetRndT"));
    return QByteArray();
}

void PCSCCard_ACOS::InquireAccount(uint, QByteArray, uint &Balance, uint &MaximumBalance, uint &ATC,
    uint &AID, uint &TTREF_C, uint &TTREF_D, uint &LastTransType)
{
    // The outputs are zeroed before the report so that callers never see stale values.
    Balance = MaximumBalance = ATC = AID = TTREF_C = TTREF_D = LastTransType = 0;
    failUnsupported(QStringLiteral("InquireAccount"));
}

bool PCSCCard_ACOS::SMIsEnabled()
{
    return false;
}

void PCSCCard_ACOS::GetResponse()
{
    failUnsupported(QStringLiteral("GetResponse"));
}

void PCSCCard_ACOS::SetCardSpeed(uint)
{
    failUnsupported(QStringLiteral("SetCardSpeed"));
}

void PCSCCard_ACOS::Manufacture(uint)
{
    failUnsupported(QStringLiteral("Manufacture"));
}

void PCSCCard_ACOS::WriteSecurityFile3(uint RecordNumber, QByteArray)
{
    // Only the card and terminal record numbers are reported; other record numbers return with no
    // action and no report.
    if (RecordNumber == ModACOS::ACOS_SFN_CARD || RecordNumber == ModACOS::ACOS_SFN_TERM)
        failUnsupported(QStringLiteral("WriteSecurityFile3"));
}

void PCSCCard_ACOS::WriteAccountSecurityFile3(uint, QByteArray)
{
    failUnsupported(QStringLiteral("WriteAccountSecurityFile3"));
}

QByteArray PCSCCard_ACOS::MutualAuthenticate1(QByteArray, QByteArray)
{
    failUnsupported(QStringLiteral("MutualAuthenticate1"));
    return QByteArray();
}

QByteArray PCSCCard_ACOS::MutualAuthenticate3(QByteArray, QByteArray)
{
    failUnsupported(QStringLiteral("MutualAuthenticate3"));
    return QByteArray();
}

QByteArray PCSCCard_ACOS::EncryptWithSessionKey(QByteArray)
{
    failUnsupported(QStringLiteral("EncryptWithSessionKey"));
    return QByteArray();
}

QByteArray PCSCCard_ACOS::DecryptWithSessionKey(QByteArray)
{
    failUnsupported(QStringLiteral("DecryptWithSessionKey"));
    return QByteArray();
}

void PCSCCard_ACOS::ReadBinaryFile(uint, uint, uint)
{
    failUnsupported(QStringLiteral("ReadBinaryFile"));
}

void PCSCCard_ACOS::WriteBinaryFile(uint, uint, QByteArray)
{
    failUnsupported(QStringLiteral("WriteBinaryFile"));
}

void PCSCCard_ACOS::Credit(QByteArray, uint)
{
    failUnsupported(QStringLiteral("Credit"));
}

void PCSCCard_ACOS::Debit(QByteArray, uint, bool)
{
    failUnsupported(QStringLiteral("Debit"));
}

void PCSCCard_ACOS::RevokeDebit(QByteArray, uint)
{
    failUnsupported(QStringLiteral("RevokeDebit"));
}

void PCSCCard_ACOS::SMEnable(bool)
{
    failUnsupported(QStringLiteral("SMEnable"));
}

void PCSCCard_ACOS::TransmitSM(QByteArray)
{
    failUnsupported(QStringLiteral("TransmitSM"));
}

void PCSCCard_ACOS::TransmitSMWithCommonSWCheck(QByteArray)
{
    failUnsupported(QStringLiteral("TransmitSMWithCommonSWCheck"));
}

void PCSCCard_ACOS::SetATRCheckEnforced(bool)
{
    failUnsupported(QStringLiteral("SetATRCheckEnforced"));
}
