#pragma once

#include <QByteArray>
#include <QMap>
#include <QVector>

// An ACOS3 card as seen through its answer to reset and its commands: the
// internal files FF02 to FF06, the user files that the file definition blocks
// of FF04 describe, the security codes with their retry counters and the
// codes submitted since the last reset. One command in, one answer (data
// followed by the two status-word bytes) out.
class Acos3Card
{
public:
    struct Options
    {
        QByteArray issuerCode = QByteArrayLiteral("ACOSTEST");
        QByteArray serial = QByteArray::fromHex("4143533300000001");
        int memoryKb = 32;
        int maxTries = 8;
        // A faulty card: every read of a user file record answers with this
        // many bytes, whatever length was asked for; 0 answers as asked.
        int userRecordAnswerLength = 0;
        // A faulty card: every write of a user file record is acknowledged
        // and not stored.
        bool forgetUserWrites = false;
    };

    struct UserFile
    {
        quint16 fid = 0;
        int recordLength = 0;
        int binarySize = 0;
        quint8 readSA = 0;
        quint8 writeSA = 0;
        quint8 accessFlags = 0;
        QVector<QByteArray> records;
        QByteArray binary;
    };

    Acos3Card();
    explicit Acos3Card(const Options &options);

    QByteArray atr() const;
    QByteArray transmit(const QByteArray &command);
    // Power cycle: the submitted codes and the selected file are forgotten.
    void reset();

    int totalMemory() const;
    int freeMemory() const;

    QByteArray saveState() const;
    bool loadState(const QByteArray &state);

    static const int codeRecordLength = 8;
    static const int definitionLength = 7;

private:
    struct Command
    {
        quint8 cla = 0;
        quint8 ins = 0;
        quint8 p1 = 0;
        quint8 p2 = 0;
        int p3 = 0;
        QByteArray data;
    };

    QByteArray selectFile(const Command &command);
    QByteArray readRecord(const Command &command);
    QByteArray writeRecord(const Command &command);
    QByteArray submitCode(const Command &command);
    QByteArray cardInfo(const Command &command);

    QVector<QByteArray> *recordsOf(quint16 fid);
    bool readAllowed(quint16 fid) const;
    bool writeAllowed(quint16 fid) const;
    bool conditionMet(quint8 attribute) const;
    int securityRecordOf(int codeNumber) const;
    void afterWrite(quint16 fid, int recordNumber);
    void resizeDefinitions(int count);
    void defineFile(int index);
    int usedMemory(int skipIndex) const;

    static QByteArray status(quint16 word);
    static QByteArray status(quint8 sw1, quint8 sw2);

    Options m_options;
    QVector<QByteArray> m_personalization;
    QVector<QByteArray> m_security;
    QVector<QByteArray> m_definitions;
    QVector<QByteArray> m_account;
    QVector<QByteArray> m_accountSecurity;
    QMap<int, UserFile> m_userFiles;
    QVector<int> m_triesLeft;
    QVector<bool> m_submitted;
    quint16 m_selected = 0;
};
