#pragma once

#include "platform/esdk2/crypto.h"
#include "platform/esdk2/fileinfo.h"
#include "platform/esdk2/modacos.h"
#include "platform/esdk2/pcsccard_acos.h"
#include "platform/esdk2/pcscinfo.h"
#include "platform/esdk2/pcscmonitoring.h"
#include "platform/esdk2/safearrayhelper.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

// The card readers of the system and one working connection with an ACOS3
// card in the chosen reader: what was read from the card, the codes presented
// to it, and the steps the card sequences are made of. Every step checks what
// the card answered; a refused step returns its failure result, and the kit's
// error travels on as exception(). Steps run inside card.runSequence() run on
// the card's thread, and so do the signals they emit.
class SCard : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        QString currentReader READ currentReader WRITE setCurrentReader NOTIFY currentReaderChanged)
    Q_PROPERTY(bool isCardInserted READ isCardInserted NOTIFY isCardInsertedChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(QByteArray ATR READ ATR)
    Q_PROPERTY(uint memoryTotal READ memoryTotal)
    Q_PROPERTY(uint memoryFree READ memoryFree)

public:
    using FileInfo = ESDK2::FileInfo;

    struct CodeInfo
    {
        ESDK2::ModACOS::ECode number = ESDK2::ModACOS::ACOS_CODE_IC;
        bool submitted = false;
        bool submitEncrypted = false;
        QByteArray code;
        // What the card said after the last refusal: tries left, 0 when
        // blocked, -1 when it has not refused this code.
        int triesLeft = -1;
    };

    // Results of writeFileDefinition() besides 0 (defined).
    enum FileDefinitionResult {
        NotConnected = -1,
        NoRoomForRecords = -2,
        NoFileId = -3,
        IndexOutOfRange = -4,
        RefusedByCard = -5
    };

    explicit SCard(QObject *parent = nullptr);
    ~SCard() override;

    QString currentReader() const;
    bool isCardInserted() const;
    bool isConnected() const;
    QByteArray ATR() const;
    uint memoryTotal() const;
    uint memoryFree() const;
    uint cardVersion() const;
    QString cardVersionName() const;
    QByteArray serial() const;
    uint fileCount() const;
    QList<FileInfo> filesInfo() const;
    QStringList readers() const;
    bool isICSubmitted() const;
    bool isPINSubmitted() const;
    bool isACSubmitted(int n) const;
    int triesLeft(int index) const;

    static bool isACOS3ATR(const QByteArray &atr);

    void reset();
    // Connect() that holds the card for this session alone, reading it
    // included, until the caller's card.EndTransaction().
    bool connectAndHold();
    bool submitCode(int index, const QString &codeText);
    bool submitIC(const QString &codeText);
    bool submitPIN(const QString &codeText);
    bool submitAC(int n, const QString &codeText);
    // The new file count takes effect once the card was reset (reconnected);
    // clearFileDefinitions() then empties every definition block, with the
    // issuer code presented.
    bool personalize(uint optionRegister, uint securityOptionRegister, uint fileCount);
    bool clearFileDefinitions();
    int writeFileDefinition(FileInfo &info);
    void readFilesInfo();
    int writeRecord(int index, uint recordNumber, const QByteArray &bytes);
    QByteArray readRecord(int index, uint recordNumber, uint length);
    int writeBinary(int index, uint offset, const QByteArray &bytes);
    QByteArray readBinary(int index, uint offset, uint length);

    PCSCMonitoring monitoring;
    PCSCInfo info;
    PCSCCard_ACOS card;
    SafeArrayHelper safeArrayHelper;
    Crypto crypto;

public slots:
    void setCurrentReader(QString readerName);
    bool Connect();
    void Disconnect();

signals:
    void readersChanged();
    void currentReaderChanged(QString name);
    void isCardInsertedChanged(bool inserted);
    void isConnectedChanged(bool connected);
    void filesInfoChanged();
    void cardInserted(QString ReaderName, QVariant ATR);
    void cardRemoved(QString ReaderName);
    void readerArrived(QString ReaderName);
    void readerGone(QString ReaderName);
    void exception(int code, QString source, QString disc, QString help);
    // A card command has been out long without an answer (true), or came back (false).
    void cardSilent(bool silent);

private slots:
    void OnCardInserted(QString ReaderName, QVariant ATR);
    void OnCardRemoved(QString ReaderName);
    void OnReaderArrived(QString ReaderName);
    void OnReaderGone(QString ReaderName);
    void onCardException(int code);

private:
    bool connectCard(bool hold);
    bool readCard();
    bool readFiles();
    void refreshMemory();
    bool usableFile(int index) const;
    void abandonConnection();
    void closeConnection();
    QByteArray refusalKey(int index, const QByteArray &code) const;
    void reportRefusedBefore(int index, int tries);

    QStringList m_readers;
    QString m_currentReader;
    bool m_isCardInserted = false;
    bool m_isConnected = false;
    uint m_cardVersion = 0;
    QByteArray m_serial;
    QByteArray m_ATR;
    uint m_memoryTotal = 0;
    uint m_memoryFree = 0;
    QList<CodeInfo> m_codes;
    uint m_fileCount = 0;
    QList<FileInfo> m_filesInfo;

    // Set by the card object's exception during a step.
    bool m_cardFailed = false;
    // Codes the card in the reader has refused (one-way digests, never the
    // codes themselves), so that a sequence never presents them again, and
    // the tries the card gave with its latest refusal of each code number.
    QSet<QByteArray> m_refusedCodes;
    QHash<int, int> m_refusalTries;
    QByteArray m_refusalsSerial;
    // The card object's count of code writes when the refusals were last valid.
    uint m_codeWritesSeen = 0;
};
