#pragma once

#include "platform/esdk2/cardbackend.h"

#include <QObject>
#include <QTimer>
#include <QVariant>
#include <memory>

// Watches the readers and the cards in them from a timer on the thread that
// starts it. The first look reports every reader present as arrived and every
// card present as inserted; a reader that goes reports its card removed first.
// No look is made while a card call, or a sequence of them, is out
// (ESDK2::CardCaller): changes are reported between them.
class PCSCMonitoring : public QObject
{
    Q_OBJECT

public:
    explicit PCSCMonitoring(QObject *parent = nullptr);

    bool isMonitoring() const;

public slots:
    void InitializeMonitoring();
    void StopMonitoring();

signals:
    void OnCardInserted(QString ReaderName, QVariant ATR);
    void OnCardRemoved(QString ReaderName);
    void OnReaderArrived(QString ReaderName);
    void OnReaderGone(QString ReaderName);
    void exception(int code, QString source, QString disc, QString help);

private slots:
    void onTimerTimeout();

private:
    ESDK2::CardBackend &backend();
    bool look(ESDK2::CardBackend::Snapshot &now);
    void report(
        const ESDK2::CardBackend::Snapshot &before, const ESDK2::CardBackend::Snapshot &now);

    std::shared_ptr<ESDK2::CardBackend> m_backend;
    QTimer m_timer;
    ESDK2::CardBackend::Snapshot m_known;
    bool m_monitoring = false;
    bool m_reporting = false;
};
