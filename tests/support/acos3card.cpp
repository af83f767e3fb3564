#include "acos3card.h"

#include <QDataStream>
#include <QIODevice>

namespace {

const quint8 acosClass = 0x80;
const quint8 insSelect = 0xA4;
const quint8 insRead = 0xB2;
const quint8 insWrite = 0xD2;
const quint8 insSubmit = 0x20;
const quint8 insCardInfo = 0x14;

const quint16 fidPersonalization = 0xFF02;
const quint16 fidSecurity = 0xFF03;
const quint16 fidDefinitions = 0xFF04;
const quint16 fidAccount = 0xFF05;
const quint16 fidAccountSecurity = 0xFF06;

const quint8 attributeNever = 0x01;
const quint8 attributePin = 0x40;
const quint8 attributeIc = 0x80;
const quint8 flagBinary = 0x80;

const int accountRecords = 8;
const int accountRecordLength = 4;
const quint8 infoSerial = 0x00;
const quint8 infoEepromSize = 0x05;
const quint8 infoVersion = 0x06;

const int codeIc = 7;
const int codePin = 6;
const int securityRecords = 14;
const int personalizationLength = 4;
const int stateVersion = 1;

QVector<QByteArray> blankRecords(int count, int length, char fill = 0)
{
    return QVector<QByteArray>(count, QByteArray(length, fill));
}

const quint32 stateMagic = 0xAC053C4D;
const qint32 maximumRecords = 256;

void writeRecords(QDataStream &out, const QVector<QByteArray> &records)
{
    out << qint32(records.size());
    for (const QByteArray &record : records)
        out << record;
}

// A damaged state file must not make us allocate what its counts claim.
bool readRecords(QDataStream &in, QVector<QByteArray> &records)
{
    qint32 count = -1;
    in >> count;
    if (in.status() != QDataStream::Ok || count < 0 || count > maximumRecords)
        return false;
    records.resize(count);
    for (QByteArray &record : records)
        in >> record;
    return in.status() == QDataStream::Ok;
}

} // namespace

Acos3Card::Acos3Card() : Acos3Card(Options()) { }

Acos3Card::Acos3Card(const Options &options)
    : m_options(options)
    , m_personalization(blankRecords(1, personalizationLength))
    , m_security(blankRecords(securityRecords, codeRecordLength, char(0xFF)))
    , m_account(blankRecords(accountRecords, accountRecordLength))
    , m_accountSecurity(blankRecords(4, codeRecordLength, char(0xFF)))
    , m_triesLeft(codeIc + 1, options.maxTries)
    , m_submitted(codeIc + 1, false)
{
    m_security[0] = m_options.issuerCode.leftJustified(codeRecordLength, char(0xFF), true);
}

QByteArray Acos3Card::atr() const
{
    return QByteArray::fromHex("3BBE11000041013800000000000000000190"
                               "00");
}

// A new number of user files, written to the personalisation file, takes
// effect at the next reset.
void Acos3Card::reset()
{
    m_submitted.fill(false);
    m_selected = 0;
    resizeDefinitions(quint8(m_personalization[0][2]));
}

QByteArray Acos3Card::transmit(const QByteArray &bytes)
{
    if (bytes.size() < 4)
        return status(0x6700);
    Command command;
    command.cla = quint8(bytes[0]);
    command.ins = quint8(bytes[1]);
    command.p1 = quint8(bytes[2]);
    command.p2 = quint8(bytes[3]);
    if (bytes.size() > 4) {
        command.p3 = quint8(bytes[4]);
        command.data = bytes.mid(5);
    }
    if (command.cla != acosClass)
        return status(0x6E00);
    switch (command.ins) {
    case insSelect:
        return selectFile(command);
    case insRead:
        return readRecord(command);
    case insWrite:
        return writeRecord(command);
    case insSubmit:
        return submitCode(command);
    case insCardInfo:
        return cardInfo(command);
    default:
        return status(0x6D00);
    }
}

QByteArray Acos3Card::selectFile(const Command &command)
{
    if (command.p3 != 2 || command.data.size() != 2)
        return status(0x6700);
    const quint16 fid = quint16((quint8(command.data[0]) << 8) | quint8(command.data[1]));
    if (fid >= 0xFF00 && fid <= 0xFF07) {
        m_selected = fid;
        return status(0x9000);
    }
    for (auto it = m_userFiles.cbegin(); it != m_userFiles.cend(); ++it) {
        if (it->fid == fid) {
            m_selected = fid;
            return status(0x91, quint8(it.key()));
        }
    }
    return status(0x6A82);
}

QVector<QByteArray> *Acos3Card::recordsOf(quint16 fid)
{
    switch (fid) {
    case fidPersonalization:
        return &m_personalization;
    case fidSecurity:
        return &m_security;
    case fidDefinitions:
        return &m_definitions;
    case fidAccount:
        return &m_account;
    case fidAccountSecurity:
        return &m_accountSecurity;
    default:
        break;
    }
    for (UserFile &file : m_userFiles)
        if (file.fid == fid && file.recordLength > 0)
            return &file.records;
    return nullptr;
}

bool Acos3Card::conditionMet(quint8 attribute) const
{
    if (attribute & attributeNever)
        return false;
    if ((attribute & attributeIc) && !m_submitted[codeIc])
        return false;
    if ((attribute & attributePin) && !m_submitted[codePin])
        return false;
    for (int code = 1; code <= 5; ++code)
        if ((attribute & (1 << code)) && !m_submitted[code])
            return false;
    return true;
}

bool Acos3Card::readAllowed(quint16 fid) const
{
    if (fid == fidSecurity || fid == fidAccountSecurity)
        return m_submitted[codeIc];
    if (fid >= 0xFF00)
        return true;
    for (const UserFile &file : m_userFiles)
        if (file.fid == fid)
            return conditionMet(file.readSA);
    return false;
}

bool Acos3Card::writeAllowed(quint16 fid) const
{
    if (fid >= fidPersonalization && fid <= fidAccountSecurity)
        return m_submitted[codeIc];
    for (const UserFile &file : m_userFiles)
        if (file.fid == fid)
            return conditionMet(file.writeSA);
    return false;
}

QByteArray Acos3Card::readRecord(const Command &command)
{
    QVector<QByteArray> *records = recordsOf(m_selected);
    if (!records)
        return status(0x6985);
    if (!readAllowed(m_selected))
        return status(0x6982);
    if (command.p1 >= records->size())
        return status(0x6A83);
    const QByteArray &record = records->at(command.p1);
    if (command.p3 == 0 || command.p3 > record.size())
        return status(0x6700);
    const int faultyLength = m_selected < 0xFF00 ? m_options.userRecordAnswerLength : 0;
    if (faultyLength > 0)
        return record.leftJustified(faultyLength, '\0', true) + status(0x9000);
    return record.left(command.p3) + status(0x9000);
}

QByteArray Acos3Card::writeRecord(const Command &command)
{
    QVector<QByteArray> *records = recordsOf(m_selected);
    if (!records)
        return status(0x6985);
    if (command.p3 != command.data.size())
        return status(0x6700);
    if (!writeAllowed(m_selected))
        return status(0x6982);
    if (command.p1 >= records->size())
        return status(0x6A83);
    QByteArray &record = (*records)[command.p1];
    if (command.p3 == 0 || command.p3 > record.size()
        || (m_selected == fidAccount && command.p3 != record.size()))
        return status(0x6700);
    if (m_selected < 0xFF00 && m_options.forgetUserWrites)
        return status(0x9000);
    if (m_selected == fidDefinitions) {
        const QByteArray previous = record;
        record.replace(0, command.p3, command.data);
        if (usedMemory(-1) > totalMemory()) {
            record = previous;
            return status(0x6A84);
        }
    } else {
        record.replace(0, command.p3, command.data);
    }
    afterWrite(m_selected, command.p1);
    return status(0x9000);
}

void Acos3Card::afterWrite(quint16 fid, int recordNumber)
{
    if (fid == fidDefinitions)
        defineFile(recordNumber);
}

void Acos3Card::resizeDefinitions(int count)
{
    m_definitions.resize(count);
    for (QByteArray &definition : m_definitions)
        if (definition.size() != definitionLength)
            definition = QByteArray(definitionLength, 0);
    for (auto it = m_userFiles.begin(); it != m_userFiles.end();)
        it = it.key() >= count ? m_userFiles.erase(it) : it + 1;
}

void Acos3Card::defineFile(int index)
{
    const QByteArray &block = m_definitions[index];
    UserFile file;
    file.fid = quint16((quint8(block[4]) << 8) | quint8(block[5]));
    file.readSA = quint8(block[2]);
    file.writeSA = quint8(block[3]);
    file.accessFlags = quint8(block[6]);
    m_userFiles.remove(index);
    if (file.fid == 0)
        return;
    if (file.accessFlags & flagBinary) {
        file.binarySize = (quint8(block[0]) << 8) | quint8(block[1]);
        file.binary = QByteArray(file.binarySize, 0);
    } else {
        file.recordLength = quint8(block[0]);
        file.records = blankRecords(quint8(block[1]), file.recordLength);
    }
    m_userFiles.insert(index, file);
}

int Acos3Card::usedMemory(int skipIndex) const
{
    int used = m_definitions.size() * definitionLength;
    for (int i = 0; i < m_definitions.size(); ++i) {
        if (i == skipIndex)
            continue;
        const QByteArray &block = m_definitions[i];
        if (quint8(block[6]) & flagBinary)
            used += (quint8(block[0]) << 8) | quint8(block[1]);
        else
            used += quint8(block[0]) * quint8(block[1]);
    }
    return used;
}

int Acos3Card::totalMemory() const
{
    return m_options.memoryKb * 1024;
}

int Acos3Card::freeMemory() const
{
    return totalMemory() - usedMemory(-1);
}

int Acos3Card::securityRecordOf(int codeNumber) const
{
    if (codeNumber == codeIc)
        return 0;
    if (codeNumber == codePin)
        return 1;
    return codeNumber + 4;
}

QByteArray Acos3Card::submitCode(const Command &command)
{
    const int number = command.p1;
    if (number < 1 || number > codeIc || command.p2 != 0)
        return status(0x6A86);
    if (command.p3 != codeRecordLength || command.data.size() != codeRecordLength)
        return status(0x6700);
    if (m_triesLeft[number] == 0)
        return status(0x6983);
    if (command.data != m_security[securityRecordOf(number)]) {
        m_submitted[number] = false;
        if (--m_triesLeft[number] == 0)
            return status(0x6983);
        return status(0x63, quint8(0xC0 | m_triesLeft[number]));
    }
    m_triesLeft[number] = m_options.maxTries;
    m_submitted[number] = true;
    return status(0x9000);
}

// The serial number and the version come as eight bytes of data; the EEPROM
// size in kilobytes comes as the second byte of the status word.
QByteArray Acos3Card::cardInfo(const Command &command)
{
    const int expected = command.p1 == infoEepromSize ? 0 : 8;
    if (command.p1 != infoSerial && command.p1 != infoEepromSize && command.p1 != infoVersion)
        return status(0x6A86);
    if (command.p3 != expected)
        return status(0x6700);
    if (command.p1 == infoSerial)
        return m_options.serial.leftJustified(8, 0, true) + status(0x9000);
    if (command.p1 == infoEepromSize)
        return status(0x90, quint8(m_options.memoryKb));
    return QByteArrayLiteral("ACOS\x03\x01\x16\x20") + status(0x9000);
}

QByteArray Acos3Card::status(quint16 word)
{
    return status(quint8(word >> 8), quint8(word & 0xFF));
}

QByteArray Acos3Card::status(quint8 sw1, quint8 sw2)
{
    QByteArray bytes;
    bytes += char(sw1);
    bytes += char(sw2);
    return bytes;
}

QByteArray Acos3Card::saveState() const
{
    QByteArray state;
    QDataStream out(&state, QIODevice::WriteOnly);
    out << stateMagic << qint32(stateVersion);
    for (const QVector<QByteArray> *records :
        { &m_personalization, &m_security, &m_definitions, &m_account, &m_accountSecurity })
        writeRecords(out, *records);
    for (int tries : m_triesLeft)
        out << qint32(tries);
    for (const UserFile &file : m_userFiles) {
        writeRecords(out, file.records);
        out << file.binary;
    }
    return state;
}

bool Acos3Card::loadState(const QByteArray &state)
{
    QDataStream in(state);
    quint32 magic = 0;
    qint32 version = 0;
    in >> magic >> version;
    if (magic != stateMagic || version != stateVersion)
        return false;
    QVector<QByteArray> personalization, security, definitions, account, accountSecurity;
    for (QVector<QByteArray> *records :
        { &personalization, &security, &definitions, &account, &accountSecurity })
        if (!readRecords(in, *records))
            return false;
    QVector<int> triesLeft(m_triesLeft.size());
    for (int &tries : triesLeft) {
        qint32 value = 0;
        in >> value;
        tries = value;
    }
    if (in.status() != QDataStream::Ok || personalization.size() != 1
        || personalization[0].size() != personalizationLength || security.size() != securityRecords
        || account.size() != m_account.size() || accountSecurity.size() != m_accountSecurity.size())
        return false;
    for (const QByteArray &definition : definitions)
        if (definition.size() != definitionLength)
            return false;
    m_personalization = personalization;
    m_security = security;
    m_account = account;
    m_accountSecurity = accountSecurity;
    m_triesLeft = triesLeft;
    m_definitions = definitions;
    m_userFiles.clear();
    for (int i = 0; i < m_definitions.size(); ++i)
        defineFile(i);
    for (UserFile &file : m_userFiles) {
        QVector<QByteArray> records;
        QByteArray binary;
        if (!readRecords(in, records))
            break;
        in >> binary;
        if (records.size() == file.records.size() && binary.size() == file.binary.size()) {
            file.records = records;
            file.binary = binary;
        }
    }
    reset();
    return true;
}
