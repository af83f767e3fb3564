#include "stallwick/smartcard/korvaneposscard.h"

#include "stallwick/smartcard/cardprofile.h"
#include "stallwick/smartcard/cardreport.h"
#include "stallwick/smartcard/pinlistfile.h"
#include "stallwick/smartcard/scard.h"

#include "platform/esdk2/modacos.h"
#include "platform/esdk2/winscard.h"

#include <QCoreApplication>

using ESDK2::ModACOS;
using ESDK2::WinsCard;

namespace {

const int maximumTextLength = 32;
const int pinLength = 8;
const int codeCount = 14;
const int icIndex = 0;
const int pinIndex = 1;
const int securityCodeCount = 10;
const int accountCodeCount = 4;
const int firstAccountCode = 10;
const int keyFile = 4;
// Stands in the PIN's place of the code table between writes.
const QString pinPlaceholder = QStringLiteral("00000000");
const uint accountId = 0x21;

const char *const writeRecordLines[]
    = { QT_TRANSLATE_NOOP("KorvanePosSCard", "Write PointId to file %1"),
          QT_TRANSLATE_NOOP("KorvanePosSCard", "Write Login to file %1"),
          QT_TRANSLATE_NOOP("KorvanePosSCard", "Write Password to file %1"),
          QT_TRANSLATE_NOOP("KorvanePosSCard", "Write UserId to file %1"),
          QT_TRANSLATE_NOOP("KorvanePosSCard", "Write Key to file %1") };
const char *const readBackLines[]
    = { QT_TRANSLATE_NOOP("KorvanePosSCard", "Read back PointId from file %1"),
          QT_TRANSLATE_NOOP("KorvanePosSCard", "Read back Login from file %1"),
          QT_TRANSLATE_NOOP("KorvanePosSCard", "Read back Password from file %1"),
          QT_TRANSLATE_NOOP("KorvanePosSCard", "Read back UserId from file %1"),
          QT_TRANSLATE_NOOP("KorvanePosSCard", "Read back Key from file %1") };
const char *const readRecordLines[] = { QT_TRANSLATE_NOOP("KorvanePosSCard", "Read Point id"),
    QT_TRANSLATE_NOOP("KorvanePosSCard", "Read Login"),
    QT_TRANSLATE_NOOP("KorvanePosSCard", "Read Password"),
    QT_TRANSLATE_NOOP("KorvanePosSCard", "Read User id"),
    QT_TRANSLATE_NOOP("KorvanePosSCard", "Read Key") };

// One byte per character goes onto the card: a character above U+00FF has no
// byte, and a control character is no part of a login or password.
bool cardCanHold(const QString &text)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF || c.category() == QChar::Other_Control)
            return false;
    return true;
}

bool isNumber(const QString &text)
{
    bool ok = false;
    text.toLongLong(&ok, 10);
    return ok;
}

bool fitsRecord(const QString &text)
{
    return !text.isEmpty() && text.size() <= maximumTextLength && cardCanHold(text);
}

QString fileIdText(uint fid)
{
    return QString::number(fid, 16).toUpper();
}

} // namespace

KorvanePosSCard::KorvanePosSCard(QObject *parent) : QObject(parent), m_scard(new SCard(this))
{
    connect(m_scard, &SCard::cardInserted, this, &KorvanePosSCard::cardInserted);
    connect(m_scard, &SCard::cardRemoved, this, &KorvanePosSCard::cardRemoved);
    connect(m_scard, &SCard::readerArrived, this, &KorvanePosSCard::readerArrived);
    connect(m_scard, &SCard::readerGone, this, &KorvanePosSCard::readerGone);
    connect(m_scard, &SCard::cardSilent, this, &KorvanePosSCard::cardSilent);
    connect(m_scard, &SCard::cardRemoved, this, &KorvanePosSCard::onCardEvent);
    connect(m_scard, &SCard::readerGone, this, &KorvanePosSCard::onCardEvent);
    // Also on the card's thread, where a sequence runs in one hand-over.
    connect(
        m_scard, &SCard::exception, this, &KorvanePosSCard::onKitException, Qt::DirectConnection);
    initDefaults();
}

// The layout and the registers are the network's; the codes come from the
// profile at every write.
void KorvanePosSCard::initDefaults()
{
    forgetCodes();
    m_layout.clear();
    for (quint8 i = 0; i < 5; ++i) {
        ESDK2::FileInfo file;
        file.index = i;
        file.FID = 0xF000 + i;
        file.recordLength = recordLength;
        file.recordCount = 1;
        file.readSA = ModACOS::ACOS_AC_PIN;
        file.writeSA = ModACOS::ACOS_AC_PIN;
        m_layout << file;
    }
}

void KorvanePosSCard::forgetCodes()
{
    m_codes = QStringList();
    for (int i = 0; i < codeCount; ++i)
        m_codes << QString();
    m_codes[pinIndex] = pinPlaceholder;
    m_codeBytes.clear();
    for (const QString &code : qAsConst(m_codes))
        m_codeBytes << toFixedBytes(code, code.size());
}

// The profile's roles in their order fill the table around the PIN's place.
void KorvanePosSCard::applyProfile(const CardProfile &profile, const QString &pin)
{
    for (int role = 0; role < CardProfile::roleCount; ++role) {
        const int index = role == CardProfile::IC ? icIndex : role + 1;
        m_codes[index] = profile.code(CardProfile::Role(role));
    }
    m_codes[pinIndex] = pin;
    for (int i = 0; i < codeCount; ++i)
        m_codeBytes[i] = toFixedBytes(m_codes[i], m_codes[i].size());
}

void KorvanePosSCard::setProfilePath(const QString &path)
{
    m_profilePath = path;
}

QString KorvanePosSCard::profilePath() const
{
    return m_profilePath;
}

QString KorvanePosSCard::lastError() const
{
    return m_lastError;
}

QList<KorvanePosSCard::ReaderInfo> KorvanePosSCard::readers() const
{
    QList<ReaderInfo> list;
    for (const QString &name : m_scard->info.ListReaders()) {
        ReaderInfo reader;
        reader.name = name;
        reader.cardInserted = m_scard->info.IsCardInserted(name);
        reader.isAcos = reader.cardInserted && SCard::isACOS3ATR(m_scard->info.GetCardATR(name));
        list << reader;
    }
    return list;
}

QByteArray KorvanePosSCard::toFixedBytes(const QString &text, int n)
{
    QByteArray bytes(qMax(n, text.size()), 0);
    for (int i = 0; i < text.size(); ++i)
        bytes[i] = text[i].unicode() <= 0xFF ? char(text[i].unicode()) : 0;
    return bytes;
}

QString KorvanePosSCard::checkUserData(const CardUserData &data)
{
    QString result;
    if (!fitsRecord(data.pointId) || !isNumber(data.pointId))
        result = QCoreApplication::translate(
            "QObject", "PointID not entered or too big or not is number");
    if (data.login.isEmpty() || data.login.size() > maximumTextLength)
        return QCoreApplication::translate("QObject", "Login not entered or too big");
    if (!cardCanHold(data.login))
        return QCoreApplication::translate(
            "QObject", "Login has a character that a card cannot hold");
    if (data.password.isEmpty() || data.password.size() > maximumTextLength)
        return QCoreApplication::translate("QObject", "Password not entered or too big");
    if (!cardCanHold(data.password))
        return QCoreApplication::translate(
            "QObject", "Password has a character that a card cannot hold");
    if (!isValidPin(data.pin))
        return QCoreApplication::translate("QObject", "PIN empty or less important digits 8.");
    return result;
}

bool KorvanePosSCard::isValidPin(const QString &pin)
{
    if (pin.size() != pinLength)
        return false;
    for (QChar c : pin)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

void KorvanePosSCard::onCardEvent(const QString &readerName)
{
    if (readerName == m_reader)
        m_cardPulled = true;
}

// Every failure of the kit is passed on; the first one of a step tells why
// it failed, what failed after it followed from it.
void KorvanePosSCard::onKitException(
    int code, const QString &source, const QString &text, const QString &help)
{
    m_scard->card.tell(
        [this, code, source, text, help] { emit exception(code, source, text, help); });
    if (m_kitFailed)
        return;
    m_kitFailed = true;
    m_kitCode = code;
    m_kitSource = source;
    m_kitError = text;
}

// Told to the thread that started the sequence, as the sequence comes to it.
void KorvanePosSCard::announce(const QString &line)
{
    m_scard->card.tell([this, line] { emit currentAction(line); });
}

void KorvanePosSCard::beginSequence(const QString &readerName)
{
    m_reader = readerName;
    m_cardPulled = false;
    m_step.clear();
    m_reason.clear();
    m_scard->setCurrentReader(readerName);
}

bool KorvanePosSCard::runStep(
    const QString &line, const std::function<bool()> &operation, int codeIndex)
{
    announce(line);
    m_kitFailed = false;
    m_kitCode = 0;
    m_kitSource.clear();
    m_kitError.clear();
    m_stepReason.clear();
    const bool succeeded = operation();
    if (succeeded && !m_kitFailed && !m_cardPulled)
        return true;
    m_step = line;
    m_reason = failureReason(codeIndex);
    return false;
}

// A card that went or stopped answering is said to have done so, never
// reported by the status word of an answer it did not give.
QString KorvanePosSCard::failureReason(int codeIndex) const
{
    if (m_cardPulled || quint32(m_kitCode) == WinsCard::SCARD_W_REMOVED_CARD
        || !m_scard->info.IsCardInserted(m_reader))
        return tr("the card was taken out of the reader");
    if (quint32(m_kitCode) == WinsCard::SCARD_W_UNRESPONSIVE_CARD)
        return tr("the card does not answer");
    if (quint32(m_kitCode) == WinsCard::SCARD_E_SYSTEM_CANCELLED)
        return tr("the program is closing");
    // The session holds back a code the card refused before and says so
    // itself: its text tells more than the count.
    const bool heldBack = m_kitSource == QLatin1String("SCard");
    const int tries = codeIndex >= 0 && !heldBack ? m_scard->triesLeft(codeIndex) : -1;
    if (tries == 0)
        return tr("the code is blocked");
    if (tries > 0)
        return tr("%1 tries left").arg(tries);
    if (!m_kitError.isEmpty())
        return m_kitError;
    if (!m_stepReason.isEmpty())
        return m_stepReason;
    return tr("the card refused it");
}

bool KorvanePosSCard::stopWriting()
{
    m_lastError = tr("Writing the card failed at \"%1\": %2").arg(m_step, m_reason);
    announce(m_lastError);
    return false;
}

bool KorvanePosSCard::stopReading()
{
    m_scard->Disconnect();
    m_lastError = tr("Reading the card failed at \"%1\": %2").arg(m_step, m_reason);
    announce(m_lastError);
    return false;
}

bool KorvanePosSCard::stopBeforeTheCard(const QString &step, const QString &reason)
{
    m_step = step;
    m_reason = reason;
    return stopWriting();
}

bool KorvanePosSCard::keyFits(int keyBytes)
{
    return keyBytes <= recordLength;
}

bool KorvanePosSCard::writeUserData(
    const QString &readerName, const CardUserData &data, const QString &reportFile, int keyBytes)
{
    bool written = false;
    m_scard->card.runSequence(
        [&] { written = writeSequence(readerName, data, reportFile, keyBytes); });
    return written;
}

bool KorvanePosSCard::writeSequence(
    const QString &readerName, const CardUserData &data, const QString &reportFile, int keyBytes)
{
    m_lastError.clear();
    announce(tr("Start save user data to scard from reader ") + readerName);
    const QString error = checkUserData(data);
    if (!error.isEmpty()) {
        m_lastError = tr("User data incorrect! ") + error;
        announce(m_lastError);
        return false;
    }
    CardProfile profile;
    if (!profile.load(m_profilePath))
        return stopBeforeTheCard(tr("Read card profile"), profile.errorString());
    PinListFile pins;
    if (!reportFile.isEmpty() && !pins.open(reportFile))
        return stopBeforeTheCard(tr("Open PIN list"), pins.errorString());
    applyProfile(profile, data.pin);
    beginSequence(readerName);
    const bool written = writeCard(data, keyBytes < 0 ? data.key.size() : keyBytes);
    forgetCodes();
    if (!written)
        m_scard->Disconnect();
    const bool listed = reportFile.isEmpty() || finishList(pins, reportFile, data);
    if (!written)
        return stopWriting();
    announce(tr("Save user data to scard complite"));
    if (!listed)
        return stopListing(reportFile);
    return true;
}

// The card holds the user under the PIN typed while the PIN list lacks its
// entry: the operator is told both, and where to note the PIN by hand. Why
// the entry was not written is the line before.
bool KorvanePosSCard::stopListing(const QString &path)
{
    m_lastError = tr("The card was written and read back: it holds the user's data under the "
                     "PIN typed.\nBut no entry for it could be written to the PIN list \"%1\" "
                     "(the log says why). Note this card's PIN there by hand.")
                      .arg(path);
    announce(m_lastError);
    return false;
}

bool KorvanePosSCard::writeCard(const CardUserData &data, int keyBytes)
{
    QList<QByteArray> records;
    if (!openForPersonalising() || !writeCodes() || !writeLayout()
        || !runStep(
            tr("Submit PIN code"), [this] { return m_scard->submitPIN(m_codes[pinIndex]); },
            pinIndex)
        || !writeRecords(data, keyBytes, records) || !readBackRecords(records))
        return false;
    m_scard->card.EndTransaction();
    announce(tr("Disconnect from reader"));
    m_scard->Disconnect();
    return true;
}

// A sequence holds the card for itself from its connect to its disconnect.
bool KorvanePosSCard::connectForSequence()
{
    if (m_scard->connectAndHold())
        return true;
    m_stepReason = tr("there is no ACOS3 card in the reader");
    return false;
}

// The new file count takes effect at the card's reset: the definitions are
// cleared after the reconnect, with the issuer code presented again.
bool KorvanePosSCard::openForPersonalising()
{
    const auto connectCard = [this] { return connectForSequence(); };
    const auto submitIssuerCode = [this] { return m_scard->submitIC(m_codes[icIndex]); };
    const auto personalise = [this] {
        const bool written
            = m_scard->personalize(ModACOS::ACOS_PERSOPT_ACCOUNT, 0, uint(m_layout.size()));
        m_scard->card.EndTransaction();
        m_scard->Disconnect();
        return written;
    };
    const QString personaliseLine = tr("Personalize scard");
    if (!runStep(tr("Connect to reader"), connectCard)
        || !runStep(tr("Submit IC code"), submitIssuerCode, icIndex)
        || !runStep(personaliseLine, personalise) || !runStep(tr("Reconnect to scard"), connectCard)
        || !runStep(tr("Submit IC code"), submitIssuerCode, icIndex))
        return false;
    m_kitFailed = false;
    if (m_scard->clearFileDefinitions() && !m_kitFailed && !m_cardPulled)
        return true;
    m_step = personaliseLine;
    m_reason = failureReason(-1);
    return false;
}

bool KorvanePosSCard::writeCodes()
{
    for (int i = 0; i < securityCodeCount; ++i) {
        const QString line
            = tr("Write security code") + QLatin1Char(' ') + ModACOS::securityFileName(uint(i));
        if (!runStep(line, [this, i] {
                m_scard->card.WriteSecurityFile(uint(i), m_codeBytes[i]);
                return true;
            }))
            return false;
    }
    for (int i = 0; i < accountCodeCount; ++i) {
        const QString line = tr("Write account security code") + QLatin1Char(' ')
            + ModACOS::accountSecurityFileName(uint(i));
        if (!runStep(line, [this, i] {
                m_scard->card.WriteAccountSecurityFile1(uint(i), m_codeBytes[firstAccountCode + i]);
                return true;
            }))
            return false;
    }
    return runStep(tr("Set balance and Max balance = 0"), [this] {
        m_scard->card.InitAccount(accountId, 0, 0, 0, 0);
        return true;
    });
}

bool KorvanePosSCard::writeLayout()
{
    for (ESDK2::FileInfo file : qAsConst(m_layout)) {
        const auto define = [this, &file] {
            const int result = m_scard->writeFileDefinition(file);
            if (result != 0)
                m_stepReason = tr("the file definition was refused (%1)").arg(result);
            return result == 0;
        };
        if (!runStep(tr("Write %1 file definition").arg(fileIdText(file.FID)), define))
            return false;
    }
    return true;
}

// A key too long for its record is not cut: its record is written empty.
bool KorvanePosSCard::writeRecords(
    const CardUserData &data, int keyBytes, QList<QByteArray> &records)
{
    const QString values[]
        = { data.pointId, data.login, data.password, QStringLiteral("1"), data.key };
    for (int i = 0; i < m_layout.size(); ++i) {
        const int length = int(m_layout[i].recordLength);
        QString line = tr(writeRecordLines[i]).arg(fileIdText(m_layout[i].FID));
        QByteArray record = toFixedBytes(values[i], length);
        if (i == keyFile && !keyFits(keyBytes)) {
            line = tr("Key not written to the card: %1 bytes, the card holds %2")
                       .arg(keyBytes)
                       .arg(length);
            record = QByteArray(length, 0);
        }
        if (!runStep(line, [this, i, &record] { return m_scard->writeRecord(i, 0, record) == 0; }))
            return false;
        records << record;
    }
    return true;
}

// A card may acknowledge a write it never stored: what was written counts
// only once the card gives the same bytes back.
bool KorvanePosSCard::readBackRecords(const QList<QByteArray> &records)
{
    for (int i = 0; i < records.size(); ++i) {
        const auto readBack = [this, i, &records] {
            const QByteArray record = m_scard->readRecord(i, 0, m_layout[i].recordLength);
            if (record == records[i])
                return true;
            if (record.size() != records[i].size())
                m_stepReason = wrongLength(record.size(), records[i].size());
            else
                m_stepReason = tr("the card holds other data than was written");
            return false;
        };
        if (!runStep(tr(readBackLines[i]).arg(fileIdText(m_layout[i].FID)), readBack))
            return false;
    }
    return true;
}

QString KorvanePosSCard::wrongLength(int answered, int length)
{
    return tr("the card answered %1 bytes for a record of %2").arg(answered).arg(length);
}

bool KorvanePosSCard::finishList(PinListFile &pins, const QString &path, const CardUserData &data)
{
    if (!pins.append(data)) {
        m_lastError = tr("No PIN list entry was written: %1").arg(pins.errorString());
        announce(m_lastError);
        return false;
    }
    announce(tr("Save user data to file \"%1\"").arg(path));
    return true;
}

bool KorvanePosSCard::appendPinReport(const QString &path, const CardUserData &data)
{
    PinListFile pins;
    if (!pins.open(path)) {
        m_lastError = tr("No PIN list entry was written: %1").arg(pins.errorString());
        announce(m_lastError);
        return false;
    }
    return finishList(pins, path, data);
}

bool KorvanePosSCard::readUserData(
    const QString &readerName, const QString &pin, CardUserData &result)
{
    bool read = false;
    m_scard->card.runSequence([&] { read = readSequence(readerName, pin, result); });
    return read;
}

bool KorvanePosSCard::readSequence(
    const QString &readerName, const QString &pin, CardUserData &result)
{
    m_lastError.clear();
    result = CardUserData();
    announce(tr("Start read scard from ") + readerName);
    if (!isValidPin(pin)) {
        m_lastError = tr("PIN empty or less important 8 digit!");
        announce(m_lastError);
        return false;
    }
    beginSequence(readerName);
    if (!runStep(tr("Connect to reader"), [this] { return connectForSequence(); }))
        return stopReading();
    if (!hasKorvaneLayout()) {
        m_scard->Disconnect();
        m_lastError = tr("This card no have Korvane information");
        announce(m_lastError);
        return false;
    }
    QStringList texts;
    if (!runStep(
            tr("Submit PIN code"), [this, &pin] { return m_scard->submitPIN(pin); }, pinIndex)
        || !readRecords(texts))
        return stopReading();
    result.pointId = texts[0];
    result.login = texts[1];
    result.password = texts[2];
    result.key = texts[keyFile];
    result.pin = pin;
    m_scard->card.EndTransaction();
    announce(tr("Disconnect from reader"));
    m_scard->Disconnect();
    announce(tr("Read scard complite"));
    return true;
}

// The five record files of the layout, in its order, and nothing else.
bool KorvanePosSCard::hasKorvaneLayout() const
{
    const QList<ESDK2::FileInfo> files = m_scard->filesInfo();
    if (files.size() != m_layout.size())
        return false;
    for (int i = 0; i < files.size(); ++i)
        if (files[i].FID != m_layout[i].FID || files[i].recordLength == 0
            || files[i].recordCount == 0)
            return false;
    return true;
}

// A record of zeros reads as an empty text. A record of another length than
// its file's is no record of ours: its text would be cut or run on.
bool KorvanePosSCard::readRecords(QStringList &texts)
{
    const QList<ESDK2::FileInfo> files = m_scard->filesInfo();
    for (int i = 0; i < files.size(); ++i) {
        const auto read = [this, i, &files, &texts] {
            const int length = int(files[i].recordLength);
            const QByteArray record = m_scard->readRecord(i, 0, uint(length));
            texts << m_scard->safeArrayHelper.ByteArray2StrA(record);
            if (record.size() == length)
                return true;
            if (!record.isEmpty())
                m_stepReason = wrongLength(record.size(), length);
            return false;
        };
        if (!runStep(tr(readRecordLines[i]), read))
            return false;
    }
    return true;
}

QString KorvanePosSCard::cardReport(const QString &readerName)
{
    QString report;
    m_scard->card.runSequence([&] { report = cardReportOf(*m_scard, readerName); });
    return report;
}
