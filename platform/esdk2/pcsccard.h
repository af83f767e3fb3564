#pragma once

#include "platform/esdk2/cardbackend.h"
#include "platform/esdk2/cardcaller.h"
#include "platform/esdk2/winscard.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// A connection to the card in one reader: binding to the reader, connect and
// disconnect, transactions and raw commands. Failures are reported through
// exception(code, source, description, help); the code is the PC/SC result,
// or the card's status word when the card refused a command. A command that
// brought no answer is reported as SCARD_W_REMOVED_CARD when the reader holds
// no card any more, else as SCARD_W_UNRESPONSIVE_CARD.
//
// The calls that may wait for the card let the calling thread's events run
// meanwhile (ESDK2::CardCaller); cardSilent(true) tells of a card that has
// not answered for a while, cardSilent(false) of its answer or removal. Once
// the program quits, no new command goes to the card.
//
// Steps of several calls go to the card's thread in one hand-over with
// runSequence(). The steps then run on that thread, with every signal they
// emit: this object's, and those of whoever uses it there, whose receivers
// must be connected directly. What the calling thread is to hear of on its
// way goes there with tell().
class PCSCCard : public QObject
{
    Q_OBJECT

public:
    explicit PCSCCard(QObject *parent = nullptr);
    ~PCSCCard() override;

    // Runs steps that use this connection; in one hand-over to the card's
    // thread when its calls may wait for the card, else here and now.
    void runSequence(const std::function<void()> &steps);
    // Inside such steps: runs what on the thread that handed them over, in
    // the order told, before runSequence() returns. Elsewhere: here and now.
    void tell(const std::function<void()> &what);

    virtual uint ConnectionDisconnectDisposition() const;
    virtual uint ConnectionPreferredProtocols() const;
    virtual QString ConnectionReader() const;
    virtual uint ConnectionShareMode() const;
    virtual QByteArray ATR() const;
    virtual uint CardContext() const;
    virtual uint PCSCContext() const;
    virtual QByteArray Response() const;
    virtual uint StatusWord() const;

public slots:
    virtual void AdjustReaderMode();
    virtual void AdjustReaderModeForACSReader(ESDK2::WinsCard::ECardTypes CardType);
    virtual void BeginTransaction();
    virtual void Connect();
    virtual void Control(uint ControlCode, QByteArray InBuffer, uint MaximumExpectedRecvLength);
    virtual void Disconnect();
    virtual void EndTransaction();
    virtual void Status(ESDK2::WinsCard::ESCardStatus &State, ESDK2::WinsCard::EProtocol &Protocol);
    virtual void Transmit(QByteArray SendBuffer, uint MaximumExpectedRecvLength);
    virtual void SetConnectionDisconnectDisposition(
        ESDK2::WinsCard::EDisposition ConnectionDisconnectDisposition);
    virtual void SetConnectionPreferredProtocols(
        ESDK2::WinsCard::EProtocols ConnectionPreferredProtocols);
    virtual void SetConnectionReader(QString ConnectionReader);
    virtual void SetConnectionShareMode(ESDK2::WinsCard::EShareMode ConnectionShareMode);

signals:
    void exception(int code, QString source, QString disc, QString help);
    void propertyChanged(QString name);
    void cardSilent(bool silent);

protected:
    // Sends one command, fetching the rest of a T=0 answer and repeating a
    // command with the length the card asks for; true when PC/SC carried it.
    bool exchange(const QByteArray &command, const QString &what);
    // exchange() that also wants one of the accepted status words.
    bool command(const QByteArray &command, const QString &what, bool acceptFileIndex = false);
    bool requireConnection(const QString &what);
    bool openTransaction(const QString &what);
    void fail(quint32 code, const QString &what);
    // A command that came back without an answer.
    void failUnanswered(quint32 code, const QString &what);
    void failOnCard(const QString &what);
    void failUnsupported(const QString &what);
    // The file the card has selected while this object holds a transaction
    // (0 when unknown), so that repeated selections can be skipped.
    quint16 selectedFile() const;
    void setSelectedFile(quint16 fid);
    ESDK2::CardBackend &backend();
    virtual QString source() const;
    // Called when a connection opens or closes, and before a raw command: what
    // was learnt about the card goes.
    virtual void connectionChanged();

private:
    // Makes one call of the backend on the card's behalf.
    quint32 onCard(const std::function<quint32(ESDK2::CardBackend &)> &work);
    // False, with exception(), once the program quits.
    bool cardWorkAllowed(const QString &what);
    bool cardStillInReader();

    std::shared_ptr<ESDK2::CardBackend> m_backend;
    ESDK2::CardCaller m_caller;
    ESDK2::CardBackend::Handle m_handle = 0;
    bool m_connected = false;
    QString m_reader;
    uint m_disposition = ESDK2::WinsCard::SCARD_LEAVE_CARD;
    uint m_shareMode = ESDK2::WinsCard::SCARD_SHARE_SHARED;
    uint m_protocols = ESDK2::WinsCard::SCARD_PROTOCOL_T0 | ESDK2::WinsCard::SCARD_PROTOCOL_T1;
    QByteArray m_response;
    mutable QByteArray m_atr;
    mutable bool m_atrKnown = false;
    int m_transactionDepth = 0;
    bool m_transactionOpen = false;
    quint16 m_selectedFile = 0;
};
