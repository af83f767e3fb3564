#pragma once

#include "platform/esdk2/cardbackend.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

// What the system knows about its readers: their names, whether a card is in
// one, and the card's answer to reset. Asking never touches a card, so it is
// safe while a card connection holds a transaction.
class PCSCInfo : public QObject
{
    Q_OBJECT

public:
    explicit PCSCInfo(QObject *parent = nullptr);

    QStringList ListReaders();
    bool IsCardInserted(QString ReaderName);
    QByteArray GetCardATR(QString ReaderName);
    uint PCSCContext() const;
    // Waits up to Timeout milliseconds for the reader's state to differ from
    // CurrentState; true when it does. EventState gets the reader-state bits.
    bool GetStatusChange(QString ReaderName, uint Timeout, uint CurrentState, uint &EventState);

signals:
    void propertyChanged(QString propertyName);
    void exception(int code, QString source, QString disc, QString help);

private:
    ESDK2::CardBackend &backend();
    bool readerState(
        const QString &reader, ESDK2::CardBackend::ReaderState &state, const QString &what);
    uint stateBits(const QString &reader);

    std::shared_ptr<ESDK2::CardBackend> m_backend;
};
