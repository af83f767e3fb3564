#pragma once

#include "stallwick/smartcard/carduserdata.h"

#include "platform/esdk2/fileinfo.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class CardProfile;
class PinListFile;
class SCard;

// The payment network's use of an ACOS3 card, over one card session: the codes
// of the security files, five PIN-protected record files with a point
// operator's credentials, the sequences that write and read them, and the PIN
// list. Every step announces itself as one progress line; a sequence stops at
// the first step that fails and says which one and why. Codes, PINs and
// passwords never appear in a line or an error.
//
// A whole sequence, its files included, goes to the card's thread in one
// hand-over; its lines and the kit's errors come back to the calling thread
// as they come, all before the sequence returns.
class KorvanePosSCard : public QObject
{
    Q_OBJECT

public:
    struct ReaderInfo
    {
        QString name;
        bool cardInserted = false;
        bool isAcos = false;
    };

    static const int recordLength = 32;
    // Whether a key of that many bytes fits its record; one that does not
    // is left off the card.
    static bool keyFits(int keyBytes);

    explicit KorvanePosSCard(QObject *parent = nullptr);

    // The profile file with the card codes, read at every write.
    void setProfilePath(const QString &path);
    QString profilePath() const;

    // Writes data onto the card in that reader, reads the records back and,
    // with a PIN list path, appends its entry there. The key's size in bytes
    // decides whether it fits its record (by default, one byte per character
    // of data.key); a key that does not fit leaves the key record empty and is
    // reported. True only when the card holds the data and the entry was
    // written; a card written whose entry was not is said so in lastError().
    bool writeUserData(const QString &readerName, const CardUserData &data,
        const QString &reportFile, int keyBytes = -1);
    // Reads the data back with the PIN; result is empty on failure.
    bool readUserData(const QString &readerName, const QString &pin, CardUserData &result);
    // The last sequence's failure, one line naming the step; empty after success.
    QString lastError() const;

    // Empty when the data may go onto a card, else the first reason it may
    // not (translated in the context "QObject").
    static QString checkUserData(const CardUserData &data);
    // A PIN is exactly eight ASCII digits: the card's PIN record holds eight.
    static bool isValidPin(const QString &pin);

    // Every reader the system lists, in its order, with whether it holds a
    // card and whether that card is an ACOS3 card.
    QList<ReaderInfo> readers() const;
    // One byte per character (0 above U+00FF), at least n bytes, never cut.
    static QByteArray toFixedBytes(const QString &text, int n);
    // Appends the entry of data to the PIN list at path.
    bool appendPinReport(const QString &path, const CardUserData &data);
    // What the card in that reader says about itself, one "name:\tvalue" line
    // per item; no code is read.
    QString cardReport(const QString &readerName);

signals:
    void currentAction(QString text);
    void cardInserted(QString ReaderName, QVariant ATR);
    void cardRemoved(QString ReaderName);
    void readerArrived(QString ReaderName);
    void readerGone(QString ReaderName);
    void exception(int code, QString source, QString disc, QString help);
    // A card command has been out long without an answer (true), or came back (false).
    void cardSilent(bool silent);

private:
    void initDefaults();
    void applyProfile(const CardProfile &profile, const QString &pin);
    void forgetCodes();
    void onCardEvent(const QString &readerName);
    void onKitException(int code, const QString &source, const QString &text, const QString &help);
    void announce(const QString &line);

    bool writeSequence(const QString &readerName, const CardUserData &data,
        const QString &reportFile, int keyBytes);
    bool writeCard(const CardUserData &data, int keyBytes);
    bool connectForSequence();
    bool openForPersonalising();
    bool writeCodes();
    bool writeLayout();
    bool writeRecords(const CardUserData &data, int keyBytes, QList<QByteArray> &records);
    bool readBackRecords(const QList<QByteArray> &records);
    static QString wrongLength(int answered, int length);
    bool readSequence(const QString &readerName, const QString &pin, CardUserData &result);
    bool readRecords(QStringList &texts);
    bool hasKorvaneLayout() const;
    bool finishList(PinListFile &pins, const QString &path, const CardUserData &data);

    // Announces the step, runs it and notes why it failed; the failure of a
    // code submission is told by the tries the card has left for codeIndex.
    bool runStep(const QString &line, const std::function<bool()> &operation, int codeIndex = -1);
    void beginSequence(const QString &readerName);
    bool stopWriting();
    bool stopReading();
    bool stopListing(const QString &path);
    bool stopBeforeTheCard(const QString &step, const QString &reason);
    QString failureReason(int codeIndex) const;

    SCard *m_scard = nullptr;
    QStringList m_codes;
    QList<QByteArray> m_codeBytes;
    QList<ESDK2::FileInfo> m_layout;
    QString m_profilePath;

    QString m_reader;
    QString m_step;
    QString m_reason;
    QString m_kitSource;
    QString m_kitError;
    QString m_stepReason;
    bool m_kitFailed = false;
    int m_kitCode = 0;
    bool m_cardPulled = false;
    QString m_lastError;
};
