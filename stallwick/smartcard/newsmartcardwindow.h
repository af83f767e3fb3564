#pragma once

#include "stallwick/smartcard/carduserdata.h"
#include "stallwick/smartcard/korvaneposscard.h"

#include "panelry/focuskeeper.h"
#include "panelry/newbasedialogwidget.h"

#include <QByteArray>
#include <QList>
#include <QString>

class ComboBoxVariantFieldView;
class LineEditInputFieldView;
class QLabel;
class QMovie;
class QTextEdit;

// The page on which the operator writes a user's data onto a card or reads
// it back: a card reader, a PIN, a log of every step and one action button
// whose meaning depends on the mode. While a card sequence runs, the page
// keeps its controls disabled and holds back mode changes, reader events and
// its own deferred deletion until the sequence has returned; it shows that
// the card is working and, when the card has not answered for a while, what
// the operator can do. The page opens
// with the keyboard in its PIN field and keeps the keyboard across a
// sequence.
class NewSmartCardWindow : public NewBaseDialogWidget
{
    Q_OBJECT

public:
    explicit NewSmartCardWindow(QWidget *parent = nullptr);
    ~NewSmartCardWindow() override;

    // signsWithKey: the user's kind signs with a key pair of the program's
    // making, whose public half the card cannot carry.
    void setWriteMode(int pointId, const QString &login, const QString &password,
        const QByteArray &key, bool signsWithKey = false);
    void setReadMode();

    bool isWriteMode() const;
    // The data held for the next write (or the PIN for the next read).
    const CardUserData &userData() const;
    // Whether a card sequence (or one of its dialogs) is running.
    bool isBusy() const;

signals:
    void readerArrived();
    void readerGone();

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void updateReaders();
    void toLog(QString text);
    void onButtonClicked();

private:
    enum class PendingMode { None, Read, Write };
    enum class ReaderEvent { Changed, Arrived, Gone };

    QWidget *buildContent();
    QWidget *buildCardState();
    void connectCard();
    void showCardWorking(bool working);
    void onCardSilent(bool silent);
    void showCardState();
    void onReaderEvent(ReaderEvent readerEvent);
    bool selectedReaderUsable() const;
    QString summary(const CardUserData &data, int keyBytes) const;
    QString keyLeftOutReason() const;
    void applyPendingMode();
    void applyWriteMode();
    void applyReadMode();
    void runAction();
    void writeCard();
    void readCard();
    void showError(const QString &title, const QString &text);
    QString cardProfilePath() const;
    void setControlsEnabled(bool enabled);
    void finishBusy();

    bool m_writeMode = false;
    ComboBoxVariantFieldView *m_readerField = nullptr;
    LineEditInputFieldView *m_pinField = nullptr;
    QTextEdit *m_log = nullptr;
    QWidget *m_cardState = nullptr;
    QLabel *m_cardStateText = nullptr;
    QMovie *m_cardStateMovie = nullptr;
    bool m_cardSilentShown = false;
    KorvanePosSCard *m_card = nullptr;
    CardUserData m_data;
    // The key as handed over: whether it fits the card is judged by its bytes.
    QByteArray m_key;
    bool m_signsWithKey = false;
    QList<KorvanePosSCard::ReaderInfo> m_readers;

    bool m_busy = false;
    FocusKeeper m_focusKeeper;
    PendingMode m_pendingMode = PendingMode::None;
    CardUserData m_pendingData;
    QByteArray m_pendingKey;
    bool m_pendingSignsWithKey = false;
    QList<ReaderEvent> m_pendingReaderEvents;
    bool m_deletePending = false;
};
